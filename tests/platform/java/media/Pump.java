package media;

import org.kwis.msp.media.Clip;
import org.kwis.msp.media.Player;

// A ring whose data wraps goes to its device in one piece, in order; a play's end puts the
// ring back; the notification level posts END_OF_DATA once until it is cleared.
public class Pump {
    public static void main(String[] args) {
        Clip ma = new Clip("Yamaha_MA3", 100);
        byte[] bytes = new byte[100];
        for (int i = 0; i < 100; i++) {
            bytes[i] = (byte) i;
        }
        System.out.println("put " + ma.putData(bytes, 0, 100) + " more " + ma.putData(bytes, 0, 1));
        // 30 bytes held from position 90: 90..99, then 0..19.
        Hostile.setField(ma, Hostile.FRONT, 90);
        Hostile.setField(ma, Hostile.LEFT, 30);
        Hostile.setField(ma, Hostile.REAR, 20);
        System.out.println("play " + Player.play(ma, false) + " held " + ma.getDataSize());
        System.out.println("stop " + Player.stop(ma) + " held " + ma.getDataSize() + " from "
            + Hostile.field(ma, Hostile.FRONT));

        Clip tone = new Clip("audio/TONE", 100);
        tone.setWaterMark(25);
        System.out.println("owner " + Hostile.allocPlayer(tone));
        int[] lefts = {80, 75, 75, 10, -1, 10};
        StringBuffer seen = new StringBuffer("statuses");
        for (int i = 0; i < lefts.length; i++) {
            if (lefts[i] < 0) {
                Hostile.setField(tone, Hostile.IS_NOTIFY_WM, 0);
                continue;
            }
            Hostile.setField(tone, Hostile.LEFT, lefts[i]);
            Hostile.serve(1, 0, 7);
            seen.append(' ').append(lefts[i]).append(':').append(Hostile.nextMediaStatus());
        }
        System.out.println(seen + " parm " + Hostile.field(tone, Hostile.EVENT_PARM));
        Hostile.serve(3, 0, 0);
        Hostile.serve(5, 0, 0);
        Hostile.serve(1, 42, 0);
        System.out.println("stopped device " + Hostile.nextMediaStatus() + " then "
            + Hostile.nextMediaStatus());
    }
}
