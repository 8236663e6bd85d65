package com.tolven.ostra.encoding.EUC_KR;

// KS C 5601's single bytes are ASCII: only its letters have cases here.
public class CaseConverter extends com.tolven.ostra.encoding.CaseConverter {
    public CaseConverter() {
        super(0x80);
    }
}
