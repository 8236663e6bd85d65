package org.kwis.msf.io;

import java.util.Date;

// One message of a message connection: its bytes (a part of an array), the peer's address and
// what a short message carries beside. For datagrams the address is "//host:port".
public class Message {
    // Keep this order: the short-message natives write the fields by position.
    byte index;
    int teleServiceID;
    byte classification;
    String addr;
    byte[] data;
    int off;
    int len;
    int intAddr;
    Date date;

    public Message() {
    }

    public Message(byte[] data) {
        this(null, data, 0, data == null ? 0 : data.length);
    }

    public Message(byte[] data, int off, int len) {
        this(null, data, off, len);
    }

    public Message(String address, byte[] data, int off, int len) {
        addr = address;
        setData(data, off, len);
    }

    public String getAddress() {
        return addr;
    }

    public void setAddress(String address) {
        addr = address;
    }

    // The sender's IPv4 address of a received datagram, network order.
    public int getIntAddress() {
        return intAddr;
    }

    public void setIntAddress(int address) {
        intAddr = address;
    }

    public byte[] getData() {
        return data;
    }

    public int getOffset() {
        return off;
    }

    public int getLength() {
        return len;
    }

    public void setData(byte[] data, int off, int len) {
        if (data != null && (off < 0 || len < 0 || len > data.length - off)) {
            throw new IndexOutOfBoundsException();
        }
        this.data = data;
        this.off = off;
        this.len = len;
    }

    public void setLength(int len) {
        setData(data, off, len);
    }

    public Date getDate() {
        return date;
    }

    public int getIndex() {
        return index;
    }

    public int getTeleServiceID() {
        return teleServiceID;
    }

    public int getClassification() {
        return classification;
    }
}
