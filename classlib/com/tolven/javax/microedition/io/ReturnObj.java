package com.tolven.javax.microedition.io;

// What a frame read took from one frame of the serial stack. The natives fill the fields in
// this order; data receives a frame's data bytes, data2 a UDP sender's 6-byte address.
public class ReturnObj {
    public boolean reading; // true while a frame read fills the object
    public int fd;
    public int cmd;
    public int pcfd;
    public int dlen;
    public byte[] data;
    public byte[] data2;

    public ReturnObj() {
        data = new byte[SerialStack.PACKET_DATA_SIZE];
        data2 = new byte[6];
    }
}
