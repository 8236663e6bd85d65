// The VM's DEFLATE decoder: raw RFC 1951 data (no zlib or gzip wrapper) into an output whose
// length is known in advance. The input must be used up exactly and the output filled exactly.
#pragma once

#include <cstddef>
#include <cstdint>

enum class InflateError : uint8_t {
    None,
    InvalidBlockType,     // block type 3
    InputBits,            // input not consumed exactly
    OutputBits,           // output not exactly the expected length
    BadLengthField,       // stored block LEN and NLEN do not match
    InputOverflow,        // stored block longer than the remaining input
    OutputOverflow,       // stored block or copy beyond the output end
    InvalidLiteralLength, // literal/length symbol 286 or 287
    BadDistanceCode,      // distance symbol 30 or 31, or a distance from an empty code
    CopyUnderflow,        // distance beyond the output written
    BadCodeLengthCode,    // code-length symbol above 18
    BadRepeatCode,        // repeat without a previous length, or a run past the lengths
    EmptyCodeTable,       // a literal/length or code-length code with no lengths
    OverSubscribedCode,   // more codes of some lengths than the code space holds
    IncompleteCode,       // code space left unused (other than one code of length 1)
    MissingEndOfBlock,    // dynamic literal/length code without symbol 256
    // Silent failures: no console text.
    InputExhausted,    // the stream runs past the input
    TooManyLengths,    // HLIT + HDIST above 318
    InvalidCode,       // a bit pattern that is no code
    OutputFull,        // a literal with the output already full
    WindowUnsupported, // a window callback is selected; only array mode exists
};

// The console text of an error ("Invalid BTYPE\n"), or nullptr for the silent ones.
const char* inflateErrorText(InflateError error);

// Input handed over in pieces: copies up to capacity bytes into buffer and answers how many,
// 0 when no more input comes.
using InflateReader = size_t (*)(void* context, uint8_t* buffer, size_t capacity);

// Decodes inputLength bytes at input into exactly outputLength bytes at output. On failure
// the output holds whatever was written. Allocates nothing.
InflateError inflateRaw(const uint8_t* input, size_t inputLength, uint8_t* output,
                        size_t outputLength);

// The same with the input pulled through read; read is asked for at most inputLength bytes
// in all.
InflateError inflateRawFrom(InflateReader read, void* context, size_t inputLength, uint8_t* output,
                            size_t outputLength);

// The VM's entry points. The byte source is called with the address of the caller's input
// cursor, answers the next byte (0..255) and advances the cursor; a negative answer ends the
// input.
using ZipInflateByteSource = int (*)(void** cursor);
using ZipInflateWindowCallback = void (*)(int32_t outputCount);

// Selects the output mode of the next zipInflate calls: null selects array mode, the only one
// this VM has; while a window callback is selected, zipInflate fails.
void zipInflateSetWindow(ZipInflateWindowCallback callback);

// Inflates inputLength bytes from the source into the elements of a byte array of
// arrayLength bytes, which the output must fill exactly; expectedLength matters only to
// window mode. 1 on success, 0 on failure after printing the error's text on the console.
int zipInflate(void* input, ZipInflateByteSource source, int32_t inputLength, uint8_t* elements,
               int32_t arrayLength, int32_t expectedLength);
