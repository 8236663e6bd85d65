package media;

import org.kwis.msp.media.Clip;

// The media natives called with what no class of the image would hand them: each test
// native below is bound to the real native of the same stack shape (the receiver of an
// instance native is the first argument here), so any object and any number reaches it.
public class Hostile {
    static final int PLAYER_ID = 4, BUF = 8, TONE = 12, BUF_LENGTH = 28, LEFT = 32, FRONT = 36,
            REAR = 40, IS_NOTIFY_WM = 48, MAGIC_ID = 52, EVENT_PARM = 56;

    static native int play0(Object clip, boolean repeat);

    static native int record0(Object clip);

    static native int stop0(Object clip);

    static native boolean allocPlayer(Object clip);

    static native void releasePlayer(Object clip);

    static native int playerID(Object self, String type);

    static native void getUpdate(Object self, int n);

    static native void putUpdate(Object self, int n);

    static native int writeData(Object self);

    static native int control(Object self, int device, int code, Object in, Object out);

    static native Object event2Clip(int clip, int playId);

    // Test natives of the test itself.
    static native int field(Object clip, int offset);

    static native void setField(Object clip, int offset, int value);

    static native int ref(Object o);

    // Handset event 11 {type, media id, amount}, handled at once; then the status of each
    // MEDIA_EVENT record the system queue holds (-100: none left).
    static native void serve(int type, int mediaId, int amount);

    static native int nextMediaStatus();

    // The calling program loses every right.
    static native void dropRights();

    // A media record for the clip with the play id, as a device would post it.
    static native void post(Object clip, int status, int playId);

    interface Call {
        Object run();
    }

    static void show(String what, Call call) {
        String result;
        try {
            result = String.valueOf(call.run());
        } catch (Throwable e) {
            result = e.getClass().getName();
        }
        System.out.println(what + ": " + result);
    }

    static Integer box(int i) {
        return new Integer(i);
    }

    public static void main(String[] args) {
        final Clip midi = new Clip("audio/MIDI", 100);
        final Clip tone = new Clip("audio/TONE", 4);
        final String text = "not a clip";
        show("get -1", new Call() {
            public Object run() {
                getUpdate(midi, -1);
                return "taken";
            }
        });
        show("get more than held", new Call() {
            public Object run() {
                getUpdate(midi, 1);
                return "taken";
            }
        });
        show("put -3", new Call() {
            public Object run() {
                putUpdate(midi, -3);
                return "taken";
            }
        });
        show("put more than room", new Call() {
            public Object run() {
                putUpdate(midi, 101);
                return "taken";
            }
        });
        show("put 100", new Call() {
            public Object run() {
                putUpdate(midi, 100);
                return box(field(midi, LEFT));
            }
        });
        setField(midi, BUF_LENGTH, 0);
        show("size 0", new Call() {
            public Object run() {
                return box(writeData(midi));
            }
        });
        setField(midi, BUF_LENGTH, 1000);
        show("size past the array", new Call() {
            public Object run() {
                return box(writeData(midi));
            }
        });
        setField(midi, BUF_LENGTH, 100);
        setField(midi, FRONT, 150);
        show("front past the size", new Call() {
            public Object run() {
                getUpdate(midi, 1);
                return "taken";
            }
        });
        setField(midi, FRONT, 0);
        setField(midi, PLAYER_ID, -1);
        show("player -1", new Call() {
            public Object run() {
                return box(play0(midi, false));
            }
        });
        setField(midi, PLAYER_ID, 99);
        show("player 99", new Call() {
            public Object run() {
                return String.valueOf(allocPlayer(midi));
            }
        });
        setField(midi, PLAYER_ID, 1);
        show("a String as clip", new Call() {
            public Object run() {
                return box(play0(text, false));
            }
        });
        show("null clip", new Call() {
            public Object run() {
                return box(stop0(null));
            }
        });
        show("a String's put", new Call() {
            public Object run() {
                putUpdate(text, 1);
                return "taken";
            }
        });
        setField(tone, TONE, ref(new int[2]));
        show("short tone array", new Call() {
            public Object run() {
                return box(writeData(tone));
            }
        });
        show("area from 3 ints", new Call() {
            public Object run() {
                return box(control(midi, 1, 0x10000000, new int[3], null));
            }
        });
        show("area from null", new Call() {
            public Object run() {
                return box(control(midi, 1, 0x10000000, null, null));
            }
        });
        show("area from bytes", new Call() {
            public Object run() {
                return box(control(midi, 1, 0x10000000, new byte[16], null));
            }
        });
        show("size into 1 int", new Call() {
            public Object run() {
                return box(control(midi, 1, 0x10000002, null, new int[1]));
            }
        });
        final int[] size = new int[2];
        show("size into 2 ints", new Call() {
            public Object run() {
                return control(midi, 1, 0x10000002, null, size) + " " + size[0] + "x" + size[1];
            }
        });
        show("code 0x10000003", new Call() {
            public Object run() {
                return box(control(midi, 1, 0x10000003, null, null));
            }
        });
        show("device 99", new Call() {
            public Object run() {
                return box(control(midi, 99, 7, null, null));
            }
        });
        show("event of a String", new Call() {
            public Object run() {
                return event2Clip(ref(text), 0);
            }
        });
        show("event of an int", new Call() {
            public Object run() {
                return event2Clip(12345, 2);
            }
        });
        show("event of an idle clip", new Call() {
            public Object run() {
                return event2Clip(ref(midi), 0);
            }
        });
        show("event of another play", new Call() {
            public Object run() {
                return event2Clip(ref(midi), 7);
            }
        });
        show("tone lookup", new Call() {
            public Object run() {
                return box(playerID(midi, "audio/TONE"));
            }
        });
        show("midi lookup", new Call() {
            public Object run() {
                return box(playerID(midi, "audio/MIDI"));
            }
        });
    }
}
