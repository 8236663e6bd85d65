package org.kwis.msp.media;

// Hears what becomes of a clip's plays: the status words of media events.
public interface PlayListener {
    int ERROR = -1;
    int END_OF_DATA = 1;
    int START = 2;
    int STOP = 3;
    int PAUSE = 4;
    int RESUME = 5;
    int RECORD = 6;
    int FULL_OF_DATA = 7;

    void update(Clip clip, int status);
}
