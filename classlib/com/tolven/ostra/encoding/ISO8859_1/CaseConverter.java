package com.tolven.ostra.encoding.ISO8859_1;

// The letters of Latin-1, ASCII's and the accented ones.
public class CaseConverter extends com.tolven.ostra.encoding.CaseConverter {
    public CaseConverter() {
        super(0x100);
    }
}
