package media;

import org.kwis.msp.media.Clip;
import org.kwis.msp.media.MediaUnsupportedException;
import org.kwis.msp.media.Volume;

// Clips of the devices there are and are not, the play ids a tone clip's plays and a record
// take, and the right a device lookup needs.
public class Devices {
    static void make(String type, int size) {
        try {
            Clip c = new Clip(type, size);
            System.out.println(type + " " + size + ": device " + Hostile.field(c, Hostile.PLAYER_ID));
        } catch (MediaUnsupportedException e) {
            System.out.println(type + " " + size + ": unsupported " + e.getMessage());
        } catch (RuntimeException e) {
            System.out.println(type + " " + size + ": " + e.getClass().getName());
        }
    }

    public static void main(String[] args) {
        make("audio/TONE", 3);
        make("audio/MIDI", 10);
        make("audio/WAVE", 10);
        make("audio/MIDI", 0);
        Clip tone = new Clip("audio/TONE", 3);
        StringBuffer ids = new StringBuffer("ids");
        for (int i = 0; i < 2; i++) {
            Hostile.play0(tone, false);
            ids.append(' ').append(Hostile.field(tone, Hostile.MAGIC_ID));
        }
        ids.append(" record ").append(Hostile.record0(tone)).append(' ')
            .append(Hostile.field(tone, Hostile.MAGIC_ID));
        Hostile.play0(tone, false);
        ids.append(" then ").append(Hostile.field(tone, Hostile.MAGIC_ID));
        Hostile.stop0(tone);
        ids.append(" stopped ").append(Hostile.field(tone, Hostile.MAGIC_ID));
        System.out.println(ids);
        System.out.println("volume " + Volume.get());
        Hostile.dropRights();
        make("audio/MIDI", 10);
        make("audio/TONE", 3);
    }
}
