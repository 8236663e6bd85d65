# Shared build rules: warnings, sanitizers and small helpers for libraries and tests.

set(HANDEMU_WARNINGS -Wall -Wextra)
add_compile_options(${HANDEMU_WARNINGS})
# Each function and object in a section of its own, so that scripts/dead_code.py can ask the
# linker which of them Handemu never reaches.
add_compile_options(-ffunction-sections -fdata-sections)

if(HANDEMU_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(HANDEMU_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "HANDEMU_FUZZ needs clang")
    endif()
    # Libraries get coverage instrumentation; the fuzz targets add the libFuzzer main.
    # Undefined behaviour stops the run like a memory error, so the fixed-time runs catch it.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    # Lets decoders skip checksums that mutated input would never pass.
    add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    add_link_options(-fsanitize=address,undefined)
endif()

# handemu_library(<name> [DIR <dir>] [LIBS ...]): a static library of every .cpp/.c in DIR
# (default: the current source dir), not recursing into subdirectories.
function(handemu_library name)
    cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
    if(srcs)
        add_library(${name} STATIC ${srcs})
    else()
        add_library(${name} INTERFACE)
    endif()
    if(ARG_LIBS)
        if(srcs)
            target_link_libraries(${name} PUBLIC ${ARG_LIBS})
        else()
            target_link_libraries(${name} INTERFACE ${ARG_LIBS})
        endif()
    endif()
endfunction()

# handemu_test(<name> SOURCES ... [LIBS ...] [LABELS ...]): a GoogleTest executable whose
# cases are registered with CTest one by one.
function(handemu_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${ARG_LABELS}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# handemu_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS <dir>]): a libFuzzer target
# (HANDEMU_FUZZ builds only). CORPUS is a directory of seed inputs, copied before each run.
function(handemu_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
    set_property(GLOBAL APPEND PROPERTY HANDEMU_FUZZERS "$<TARGET_FILE:${name}> ${ARG_CORPUS}")
endfunction()

# handemu_find_testdata(): sets HANDEMU_TESTDATA to the outside test data directory
# (PngSuite, libpng's crash files, BMP Suite): the cache value, else the environment variable
# of that name, else ../shared/testdata or ../../shared/testdata beside the checkout. Without
# it the programs still build; the test outside_test_data_present fails, as do the tests that
# read the files.
function(handemu_find_testdata)
    set(HANDEMU_TESTDATA "" CACHE PATH "Directory of the outside test data")
    if(NOT HANDEMU_TESTDATA AND DEFINED ENV{HANDEMU_TESTDATA})
        set(HANDEMU_TESTDATA $ENV{HANDEMU_TESTDATA} CACHE PATH "Directory of the outside test data"
            FORCE)
    endif()
    if(NOT HANDEMU_TESTDATA)
        foreach(dir ${CMAKE_SOURCE_DIR}/../shared/testdata ${CMAKE_SOURCE_DIR}/../../shared/testdata)
            if(EXISTS ${dir}/pngsuite)
                get_filename_component(dir ${dir} ABSOLUTE)
                set(HANDEMU_TESTDATA ${dir} CACHE PATH "Directory of the outside test data" FORCE)
                break()
            endif()
        endforeach()
    endif()
    if(NOT HANDEMU_TESTDATA)
        message(WARNING "outside test data not found beside the checkout; set HANDEMU_TESTDATA "
                        "(see README.md)")
        # Not cached, so that data put in place later is found by the next configure.
        set(HANDEMU_TESTDATA ${CMAKE_SOURCE_DIR}/../shared/testdata PARENT_SCOPE)
    endif()
endfunction()

# handemu_java_archive(<target> <jar> SOURCES <java...> [CLIENT <library target>] [ALL]):
# compiles the sources against the class library into the archive <jar>, the classes in
# <jar>.classes; a CLIENT library goes in as the program's "client.dll". ALL builds it always.
function(handemu_java_archive target jar)
    cmake_parse_arguments(ARG "ALL" "CLIENT" "SOURCES" ${ARGN})
    set(classes ${jar}.classes)
    set(client_copy)
    set(client_dep)
    if(ARG_CLIENT)
        set(client_copy COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${ARG_CLIENT}>
                        ${classes}/client.dll)
        set(client_dep ${ARG_CLIENT})
    endif()
    add_custom_command(
        OUTPUT ${jar}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${classes}
        COMMAND ${ECJ} -1.3 -inlineJSR -nowarn -bootclasspath ${classlib_dir} -d ${classes}
                ${ARG_SOURCES}
        ${client_copy}
        COMMAND ${CMAKE_COMMAND} -E chdir ${classes} ${CMAKE_COMMAND} -E tar cf ${jar}
                --format=zip .
        DEPENDS ${ARG_SOURCES} ${client_dep} ${classlib_dir}/../classlib.stamp
        COMMENT "Building ${jar}"
        VERBATIM)
    if(ARG_ALL)
        add_custom_target(${target} ALL DEPENDS ${jar})
    else()
        add_custom_target(${target} DEPENDS ${jar})
    endif()
endfunction()
