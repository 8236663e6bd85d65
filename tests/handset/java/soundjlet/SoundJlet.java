import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.media.Clip;
import org.kwis.msp.media.PlayListener;
import org.kwis.msp.media.Player;

// Plays two tones, and when they have ended a MIDI file of one note; then ends.
public class SoundJlet extends Jlet implements PlayListener {
    // One note, a quarter long at 120 bpm.
    static final byte[] MIDI = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r',
        'k', 0, 0, 0, 13, 0, (byte) 0x90, 64, 110, 96, (byte) 0x80, 64, 0, 0, (byte) 0xFF, 0x2F,
        0, 0};

    Clip tones;

    protected void startApp(String[] args) {
        tones = new Clip("audio/TONE", 2);
        tones.putToneData(new int[] {16, 28}, new int[] {200, 200});
        tones.setListener(this);
        System.out.println("tones " + Player.play(tones, false));
    }

    public void update(Clip clip, int status) {
        if (clip != tones || status != END_OF_DATA) {
            return;
        }
        System.out.println("tones ended");
        Player.stop(tones);
        Clip midi = new Clip("audio/MIDI", MIDI.length);
        midi.putData(MIDI, 0, MIDI.length);
        System.out.println("midi " + Player.play(midi, false));
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(1500);
                } catch (InterruptedException e) {
                }
                notifyDestroyed();
            }
        }.start();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
