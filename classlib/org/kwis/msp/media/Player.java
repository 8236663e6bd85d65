package org.kwis.msp.media;

// Plays, records, pauses and stops clips on their media devices. A device serves one clip at
// a time: the clip that plays on it owns it until it is stopped.
public class Player {
    private Player() {
    }

    // Plays what the clip holds (repeated while repeat is set for devices that repeat); a clip
    // that owns its device already starts again. False when the clip is empty, another clip
    // holds the device or the device refuses.
    public static synchronized boolean play(Clip clip, boolean repeat) {
        if (clip == null) {
            throw new NullPointerException();
        }
        boolean owned = isPlayerOwn(clip);
        if (owned) {
            stop0(clip);
            clip.rewind();
        }
        if (clip.getDataSize() == 0 || (!owned && !allocPlayer(clip))) {
            if (owned) {
                releasePlayer(clip);
            }
            return false;
        }
        clip.beginPlay();
        int r;
        if (clip.isTone()) {
            // The tones start as they are handed over: the play id comes first.
            r = play0(clip, repeat);
            if (r >= 0 && clip.mediaWriteData() < 0) {
                r = -1;
            }
        } else {
            r = clip.mediaWriteData();
            if (r >= 0) {
                r = play0(clip, repeat);
            }
        }
        if (r < 0) {
            stop0(clip);
            clip.rewind();
            releasePlayer(clip);
            return false;
        }
        clip.playUpdate(PlayListener.START, 0);
        return true;
    }

    // Stops the clip and frees its device; the clip holds again what it held at the play.
    public static synchronized boolean stop(Clip clip) {
        if (clip == null) {
            throw new NullPointerException();
        }
        if (!isPlayerOwn(clip)) {
            return false;
        }
        int r = stop0(clip);
        clip.rewind();
        releasePlayer(clip);
        clip.playUpdate(PlayListener.STOP, 0);
        return r >= 0;
    }

    public static synchronized boolean pause(Clip clip) {
        if (clip == null) {
            throw new NullPointerException();
        }
        if (!isPlayerOwn(clip) || pause0(clip) < 0) {
            return false;
        }
        clip.playUpdate(PlayListener.PAUSE, 0);
        return true;
    }

    public static synchronized boolean resume(Clip clip) {
        if (clip == null) {
            throw new NullPointerException();
        }
        if (!isPlayerOwn(clip) || resume0(clip) < 0) {
            return false;
        }
        clip.playUpdate(PlayListener.RESUME, 0);
        return true;
    }

    // Records into the clip's buffer, on devices that record.
    public static synchronized boolean record(Clip clip) {
        if (clip == null) {
            throw new NullPointerException();
        }
        if (!isPlayerOwn(clip) && !allocPlayer(clip)) {
            return false;
        }
        if (record0(clip) < 0) {
            releasePlayer(clip);
            return false;
        }
        clip.playUpdate(PlayListener.RECORD, 0);
        return true;
    }

    private static native int play0(Clip clip, boolean repeat);

    private static native int record0(Clip clip);

    private static native int pause0(Clip clip);

    private static native int resume0(Clip clip);

    private static native int stop0(Clip clip);

    private static native boolean allocPlayer(Clip clip);

    private static native void releasePlayer(Clip clip);

    private static native boolean isPlayerOwn(Clip clip);
}
