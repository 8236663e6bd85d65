package media;

import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.media.Clip;
import org.kwis.msp.media.PlayListener;
import org.kwis.msp.media.Player;

// A tone clip that the Jlet drops at once still hears its end after a collection; a second
// clip's event of a play that has been replaced is dropped.
public class ToneJlet extends Jlet implements PlayListener {
    int ends;
    Clip second;

    protected void startApp(String[] args) {
        Clip clip = new Clip("audio/TONE", 2);
        clip.putToneData(new int[] {16, 28}, new int[] {40, 40});
        clip.setListener(this);
        System.out.println("play " + Player.play(clip, false));
        clip = null;
        System.gc();
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(8000);
                } catch (InterruptedException e) {
                }
                if (ends < 2) {
                    System.out.println("no end of data");
                    notifyDestroyed();
                }
            }
        }.start();
    }

    public void update(Clip clip, int status) {
        System.out.println("status " + status + (clip == second ? " of the second" : ""));
        if (status != END_OF_DATA) {
            return;
        }
        if (++ends == 1) {
            System.out.println("stop " + Player.stop(clip));
            second = new Clip("audio/TONE", 1);
            second.putToneData(new int[] {21}, new int[] {30});
            second.setListener(this);
            Player.play(second, false);
            int stale = Hostile.field(second, Hostile.MAGIC_ID);
            Player.play(second, false);
            // Were it not dropped, this would be heard as an error of the second clip.
            Hostile.post(second, ERROR, stale);
        } else {
            notifyDestroyed();
        }
    }

    protected void destroyApp(boolean unconditional) {
    }
}
