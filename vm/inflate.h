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
    InputExhausted, // the stream runs past the input
    TooManyLengths, // HLIT + HDIST above 318
    InvalidCode,    // a bit pattern that is no code
    OutputFull,     // a literal with the output already full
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

// The first outputLength bytes of the stream (fewer when it ends first; *written says how
// many), reading no more input than they need and checking nothing past them.
InflateError inflateRawPrefixFrom(InflateReader read, void* context, size_t inputLength,
                                  uint8_t* output, size_t outputLength, size_t* written);
