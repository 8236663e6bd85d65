package org.kwis.msp.media;

import org.kwis.msf.core.Kernel;

// Media data for one device: a ring buffer that the program fills and the device drains
// ("audio/TONE": a ring of (code, duration) pairs; every other type: a ring of bytes).
public class Clip {
    // Keep this order: the natives and the media devices read these fields by position.
    private int prgID;
    private int playerID; // the device
    private byte[] buf;
    private int[] tone;
    private int[] hiFreq;
    private int[] lowFreq;
    private int[] duration;
    private int bufLength;
    private int left; // entries held
    private int front; // next to hand to the device
    private int rear; // next to fill
    private int waterMarkLength;
    private boolean isNotifyWM;
    private int magicID; // the current play's id, 0 none
    private int eventParm;
    private String type;
    private PlayListener listener;
    private int startLeft; // what the current play started with

    private static final String TONE = "audio/TONE";

    // A clip of the type with room for size entries. Throws MediaUnsupportedException for a
    // type no device plays, SecurityException without the right to use media devices.
    public Clip(String type, int size) {
        if (type == null) {
            throw new NullPointerException();
        }
        if (size <= 0) {
            throw new IllegalArgumentException("clip size " + size);
        }
        this.type = type;
        prgID = Kernel.getPrgID();
        if (TONE.equals(type)) {
            playerID = 0;
            tone = new int[size];
            duration = new int[size];
        } else {
            playerID = getPlayerID(type);
            if (playerID < 0) {
                throw new MediaUnsupportedException(type);
            }
            buf = new byte[size];
        }
        bufLength = size;
    }

    public String getType() {
        return type;
    }

    public int getBufferSize() {
        return bufLength;
    }

    // Entries held.
    public int getDataSize() {
        return left;
    }

    public void setListener(PlayListener listener) {
        this.listener = listener;
    }

    // END_OF_DATA comes once the ring has drained to percent of its size of free room
    // (0: when it is empty); FULL_OF_DATA once a recording fills it to that level.
    public void setWaterMark(int percent) {
        if (percent < 0 || percent > 100) {
            throw new IllegalArgumentException("water mark " + percent);
        }
        waterMarkLength = bufLength * percent / 100;
    }

    // Copies bytes into the ring: the number that fit.
    public int putData(byte[] data, int offset, int length) {
        if (buf == null) {
            throw new IllegalStateException("a tone clip takes tones");
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        int n = Math.min(length, bufLength - left);
        int first = Math.min(n, bufLength - rear);
        System.arraycopy(data, offset, buf, rear, first);
        System.arraycopy(data, offset + first, buf, 0, n - first);
        isNotifyWM = false;
        atomicPutUpdate(n);
        return n;
    }

    // Copies tones (codes 16 to 52 are A4 to A7 by semitones, lower codes 200 Hz, higher ones
    // a rest of no length) and their durations in milliseconds into the ring: the number
    // of pairs that fit.
    public int putToneData(int[] tones, int[] durations) {
        if (tone == null) {
            throw new IllegalStateException("only a tone clip takes tones");
        }
        int n = Math.min(Math.min(tones.length, durations.length), bufLength - left);
        int first = Math.min(n, bufLength - rear);
        System.arraycopy(tones, 0, tone, rear, first);
        System.arraycopy(tones, first, tone, 0, n - first);
        System.arraycopy(durations, 0, duration, rear, first);
        System.arraycopy(durations, first, duration, 0, n - first);
        isNotifyWM = false;
        atomicPutUpdate(n);
        return n;
    }

    // Takes recorded bytes out of the ring: the number taken.
    public int getData(byte[] data, int offset, int length) {
        if (buf == null) {
            throw new IllegalStateException("a tone clip records nothing");
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        int n = Math.min(length, left);
        int first = Math.min(n, bufLength - front);
        System.arraycopy(buf, front, data, offset, first);
        System.arraycopy(buf, 0, data, offset + first, n - first);
        isNotifyWM = false;
        atomicGetUpdate(n);
        return n;
    }

    public void clearData() {
        left = 0;
        front = 0;
        rear = 0;
        isNotifyWM = false;
    }

    // Device commands (codes below 0x10000000), the OEM display area (0x10000000 sets it from
    // in[0..3], 0x10000001 clears it) and the screen size (0x10000002 into out[0..1]).
    public int command(int code, int[] in, int[] out) {
        return control(playerID, code, in, out);
    }

    public native int getVolume();

    public native boolean setVolume(int level);

    // A media event of the current play (the event dispatcher's, and the player's own).
    public void playUpdate(int status, int param) {
        if (status == PlayListener.END_OF_DATA && tone != null && left > 0 && magicID != 0) {
            // A sequence takes at most 128 tones: the next part plays now.
            isNotifyWM = false;
            if (mediaWriteData() >= 0) {
                return;
            }
        }
        PlayListener l = listener;
        if (l != null) {
            l.update(this, status);
        }
    }

    boolean isTone() {
        return tone != null;
    }

    void beginPlay() {
        startLeft = left;
        isNotifyWM = false;
    }

    // Puts back what the play handed to the device.
    void rewind() {
        int played = startLeft - left;
        if (played > 0) {
            front = (front - played + bufLength) % bufLength;
            left = startLeft;
        }
        isNotifyWM = false;
    }

    private native int getPlayerID(String type);

    private native void atomicGetUpdate(int n);

    private native void atomicPutUpdate(int n);

    native int mediaWriteData();

    native int mediaReadData();

    native int mediaFreeze();

    private native int control(int device, int code, Object in, Object out);
}
