package mediaclet;

import org.kwis.msp.media.Clip;
import org.kwis.msp.media.Player;

// A Java clip plays MIDI; then the Clet's clips (media_clet.c) try that device and play, pause,
// resume and stop an MA-3 clip.
public class Main {
    // One note, a quarter long, at 120 bpm.
    static final byte[] MIDI = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r',
        'k', 0, 0, 0, 13, 0, (byte) 0x90, 60, 100, 96, (byte) 0x80, 60, 0, 0, (byte) 0xFF, 0x2F,
        0, 0};

    static native void run();

    public static void main(String[] args) {
        Clip midi = new Clip("audio/MIDI", MIDI.length);
        midi.putData(MIDI, 0, MIDI.length);
        System.out.println("java plays " + Player.play(midi, false));
        run();
        System.out.println("java stops " + Player.stop(midi));
    }
}
