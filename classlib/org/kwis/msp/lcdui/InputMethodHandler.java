package org.kwis.msp.lcdui;

import com.tolven.ostra.encoding.EUC_KR.Decoder;
import org.kwis.msf.core.Kernel;

// Text entry through the handset's input method: multi-tap letters in lower or upper case,
// digits and symbols, and the Korean mode. One engine of the system composes for every
// handler (and for Clets); the handler shows the character being composed through its
// listener and hands it the text entered for good. A card passes its keys to
// notifyKeyInput and treats true as consumed.
public class InputMethodHandler {
    // No character is shown as composition; the next one starts anew.
    public static final int ST_NONE = 0;
    // The listener shows the engine's pending character.
    public static final int ST_COMPOSE = 1;

    // The key press that the engine's commit timer posts, 3000 ms after a multi-tap key.
    public static final int KEY_COMMIT = -99;

    // The modes, named by getSurpportModes: "EN/S", "EN/L", "N123", "KO".
    public static final int MODE_LOWER = 0;
    public static final int MODE_UPPER = 1;
    public static final int MODE_NUMERIC = 2;
    public static final int MODE_KOREAN = 3;

    // The handler that shows the engine's pending character: one composes at a time, since the
    // engine is one.
    private static InputMethodHandler composer;

    private final int programId = Kernel.getPrgID();
    private InputMethodListener listener;
    private int state = ST_NONE;
    private String composition = "";
    private final int[] lengths = new int[2];
    private final byte[] complete = new byte[8];
    private final byte[] compose = new byte[8];
    private final CandidateWindow candidates = new CandidateWindow();

    public InputMethodHandler() {
    }

    public InputMethodHandler(InputMethodListener listener) {
        this.listener = listener;
    }

    // A program stopped: a handler of it (or of a program above it) composes no more.
    static synchronized void removeAllReference(int id) {
        if (composer != null && composer.programId >= id) {
            composer = null;
        }
    }

    public void setInputMethodListener(InputMethodListener listener) {
        endComposition();
        this.listener = listener;
    }

    public InputMethodListener getInputMethodListener() {
        return listener;
    }

    public native int getSurpportModeCount();

    // The names of the modes, each of 4 characters ("KO" ends in two NUL characters).
    public native String[] getSurpportModes();

    private native int setCurrentMode0(int mode);

    private native int getCurrentMode0();

    // Feeds one key to the engine (type KEY_PRESSED, KEY_RELEASED...). When it answers non-zero,
    // lengths[0] and lengths[1] hold the lengths of the KS C 5601 bytes entered for good in
    // complete and of those still pending in compose.
    protected native int handleKeyInput(int key, int type, int[] lengths, byte[] complete,
                                        byte[] compose);

    public int getCurrentMode() {
        return getCurrentMode0();
    }

    // The composition ends first (what it shows is entered); false for a mode the engine
    // lacks, which changes nothing.
    public boolean setCurrentMode(int mode) {
        if (mode >= 0 && mode <= 4) {
            endComposition();
        }
        return setCurrentMode0(mode) == 1;
    }

    public String getCurrentModeName() {
        int mode = getCurrentMode0();
        String[] names = getSurpportModes();
        if (mode < 0 || mode >= names.length) {
            return "";
        }
        String name = names[mode];
        int end = name.indexOf('\0');
        return end < 0 ? name : name.substring(0, end);
    }

    public int getState() {
        return state;
    }

    // The character shown as composition ("" in ST_NONE).
    public String getComposition() {
        return composition;
    }

    public CandidateWindow getCandidateWindow() {
        return candidates;
    }

    // A key of the card (type as EventQueue's KEY_PRESSED...); true when the handler used it.
    // The commit timer's key ends the composition; a typed character is entered as it is;
    // every other key goes to processInput, or to processInputKO in the Korean mode.
    public boolean notifyKeyInput(int type, int key) {
        if (key == KEY_COMMIT && type == EventQueue.KEY_PRESSED) {
            if (composer != null) {
                composer.finish();
            }
            handleKeyInput(KEY_COMMIT, type, lengths, complete, compose);
            return true;
        }
        if (type == EventQueue.KEY_TYPED) {
            if (listener == null) {
                return false;
            }
            endComposition();
            listener.textCommitted(String.valueOf((char) key));
            return true;
        }
        if (getCurrentMode0() == MODE_KOREAN) {
            return processInputKO(type, key);
        }
        return processInput(type, key);
    }

    // Ends the composition where it stands: the character shown is entered and the engine
    // forgets it.
    public void endComposition() {
        if (composer != null) {
            composer.finish();
        }
        handleKeyInput(KEY_COMMIT, EventQueue.KEY_PRESSED, lengths, complete, compose);
    }

    protected boolean processInput(int type, int key) {
        return feed(type, key, false);
    }

    // The Korean mode: the engine's texts are KS C 5601, two bytes a syllable.
    protected boolean processInputKO(int type, int key) {
        return feed(type, key, true);
    }

    private boolean feed(int type, int key, boolean korean) {
        if (key == EventQueue.KEY_UP || key == EventQueue.KEY_DOWN || key == EventQueue.KEY_LEFT
            || key == EventQueue.KEY_RIGHT) {
            // An arrow commits what is pending and is left to the card (the caret moves).
            if (type == EventQueue.KEY_PRESSED) {
                endComposition();
            }
            return false;
        }
        if (key < '#' || key > '9') {
            return false;
        }
        if (type == EventQueue.KEY_PRESSED && composer != null && composer != this) {
            composer.endComposition();
        }
        if (handleKeyInput(key, type, lengths, complete, compose) != 1) {
            return false;
        }
        String done = text(complete, lengths[0], korean);
        String pending = text(compose, lengths[1], korean);
        if (done.length() > 0) {
            state = ST_NONE;
            composition = "";
            composer = null;
            if (listener != null) {
                listener.textCommitted(done);
            }
        }
        if (pending.length() > 0 || state == ST_COMPOSE) {
            composition = pending;
            state = pending.length() > 0 ? ST_COMPOSE : ST_NONE;
            composer = state == ST_COMPOSE ? this : null;
            if (listener != null) {
                listener.compositionChanged(pending);
            }
        }
        return true;
    }

    private static String text(byte[] bytes, int n, boolean korean) {
        if (n <= 0) {
            return "";
        }
        char[] chars = new char[n];
        int count;
        if (korean) {
            count = Decoder.byteToChar(bytes, 0, n, chars, 0, n);
        } else {
            for (int i = 0; i < n; i++) {
                chars[i] = (char) (bytes[i] & 0xff);
            }
            count = n;
        }
        return new String(chars, 0, count);
    }

    // The character shown stays, entered; the next one starts anew.
    private void finish() {
        if (composer == this) {
            composer = null;
        }
        if (state != ST_COMPOSE) {
            return;
        }
        String shown = composition;
        state = ST_NONE;
        composition = "";
        if (listener != null) {
            listener.textCommitted(shown);
        }
    }
}
