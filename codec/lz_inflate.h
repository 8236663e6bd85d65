// LZinflate: the codec's decoder for zlib streams (RFC 1950) of DEFLATE data (RFC 1951),
// with Huffman trees kept across streams and dynamic blocks that carry no code-length header.
#pragma once

#include <cstdint>

// The caller's record for one call of lz_inflate_frame or lz_inflate_stream.
struct LzPiece {
    const uint8_t* next = nullptr; // next input byte
    uint32_t avail = 0;            // input bytes in this piece
    uint32_t totalIn = 0;          // written back: input taken by the stream so far
    uint8_t* outStart = nullptr;   // first piece only: output start, which is also the window
    uint32_t outRoom = 0;          // first piece only: bytes of output room
    uint32_t totalOut = 0;         // written back: output written by the stream so far
    uint32_t word = 0;             // 0 first piece, 1 a further piece, else the last piece
};

// Parses a bare code-length header (no zlib header, no block bits) from bit 0 of `bytes`
// and keeps its trees for headerless dynamic blocks. 0 success, -1 the input ran out,
// -2 data error, -3 the tables do not fit, -4 any other failure.
int lz_parse_tree_header(const uint8_t* bytes, uint16_t length);

// Inflates one piece of a stream whose dynamic blocks use the kept trees. 0 stream end,
// 1 more input wanted, -1 no more input will come but the stream has not ended, -2 data
// error, -3 the tables do not fit, -4 any other failure.
int lz_inflate_frame(LzPiece* piece);

// The same for ordinary streams, whose dynamic blocks carry their code-length headers.
int lz_inflate_stream(LzPiece* piece);

// Forgets the kept trees: a headerless block needs a tree chunk of the same image.
void lz_forget_kept_trees();

// The text of the last failure, or "" (for diagnostics; the entries do not report it).
const char* lz_message();

const char* lz_version();
const char* lz_error_text(int code);
