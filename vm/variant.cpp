/*
 * Holds the settings of two builds as constant tables and hands out whichever is selected. Readers
 * go through one pointer, so a selection changes what each later buildVariant() call returns,
 * while a reference taken earlier still shows the old table. The choice therefore belongs before
 * any code that reads a setting and keeps a result derived from it.
 */
#include "vm/variant.h"

// clang-format off
constinit const BuildVariant kMainBuild = {
    .product = "Handemu",
    .handsetRoot = "/W/", .rootFolder = "W", .makeHandsetDirectories = true,
    .builtinProgram = "_bltin_",
    .envRecordSize = 64, .envSharedOffset = 40,
    .archiveOpenFailure = -12, .programTableFull = -25,
    .eventRingWords = 256, .fixedEventLength = false,
    .extendedRequests = true,
    .traceThrows = true, .strictMonitors = true, .deferredProgramExit = true,
    .linkedLibraryNatives = true, .askSetnEnv = true, .maxMemoryCounter = true,
    .versionText = "Aug  8 2003$Name:  $", .olderDoubleText = false,
    .fullScreenFirstFlush = true, .dashedTwoOnTwoOff = true, .maskMsbFirst = false,
    .filePathLimit = true,
    .defaultClassPath = "", .defaultJlet = "com.wnx.apm.ApmJlet",
    .launcherClass = "org.kwis.msp.lcdui.Main",
    .mapFlushDisplay = true,
};

constinit const BuildVariant kOlderBuild = {
    .product = "Evalemu",
    .handsetRoot = "/VK/", .rootFolder = "VK", .makeHandsetDirectories = false,
    .builtinProgram = "_system_",
    .envRecordSize = 48, .envSharedOffset = 32,
    .archiveOpenFailure = -9, .programTableFull = -17,
    .eventRingWords = 128, .fixedEventLength = true,
    .extendedRequests = false,
    .traceThrows = false, .strictMonitors = false, .deferredProgramExit = false,
    .linkedLibraryNatives = false, .askSetnEnv = false, .maxMemoryCounter = false,
    .versionText = "Oct  9 2002$Name:  $", .olderDoubleText = true,
    .fullScreenFirstFlush = false, .dashedTwoOnTwoOff = false, .maskMsbFirst = true,
    .filePathLimit = false,
    .defaultClassPath = "/_system_", .defaultJlet = "com.quill.msp.ams.Manager",
    .launcherClass = "com.quill.vkp.lcdui.Main",
    .mapFlushDisplay = false,
};
// clang-format on

namespace {
// Starts at a constant address, so even code that runs before main gets a valid descriptor.
const BuildVariant* current = &kMainBuild;
}

const BuildVariant& buildVariant() {
    return *current;
}

// Keeps the address and copies nothing: the descriptor must outlive every later read, so pass a
// constant with static lifetime and not a temporary.
void selectBuildVariant(const BuildVariant& variant) {
    current = &variant;
}
