package org.kwis.msp.lwc;

import org.kwis.msp.handset.HandsetProperty;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;
import org.kwis.msp.lcdui.JletEventListener;

// The handset's status line: signal strength on the left (no bar to four bars) and the
// battery on the right (empty or full), icons of "Annunciator.bmp". The levels come from the
// handset's values RSSILEVEL and BATTERYLEVEL, scaled by MAXRSSILEVEL and MAXBATTLEVEL, when
// the component is shown, and then from the display's annunciator events (ANN_EVENT: 0 signal,
// 1 battery, and the level).
public class AnnunciatorComponent extends Component {
    public static final int SIGNAL = 0;
    public static final int BATTERY = 1;

    // The strip's icons, 16 x 19 each: signal with 0 to 4 bars, battery empty and full.
    static final int ICON_WIDTH = 16;
    static final int ICON_HEIGHT = 19;
    static final int BATTERY_EMPTY = 5;
    static final int BATTERY_FULL = 6;
    private static Image icons = loadIcons();

    private int signal;
    private int battery;
    private int maxSignal = 1;
    private int maxBattery = 1;
    private Display display;
    private final AnnunciatorEventListener listener = new AnnunciatorEventListener();

    public AnnunciatorComponent() {
        readLevels();
    }

    private static Image loadIcons() {
        try {
            return Image.createImage("Annunciator.bmp");
        } catch (Exception e) {
            return null;
        }
    }

    // The handset's value of key as a number; fallback when it has none that is one.
    private static int property(String key, int fallback) {
        try {
            String value = HandsetProperty.getSystemProperty(key);
            return value == null ? fallback : Integer.parseInt(value.trim());
        } catch (Exception e) {
            return fallback;
        }
    }

    // The handset's values as they are now.
    void readLevels() {
        maxSignal = Math.max(1, property("MAXRSSILEVEL", 4));
        maxBattery = Math.max(1, property("MAXBATTLEVEL", 1));
        setLevel(SIGNAL, property("RSSILEVEL", 0));
        setLevel(BATTERY, property("BATTERYLEVEL", 0));
    }

    // The raw level of the handset (0 to its maximum) of SIGNAL or BATTERY.
    public int getLevel(int kind) {
        return kind == SIGNAL ? signal : battery;
    }

    public void setLevel(int kind, int level) {
        if (kind == SIGNAL) {
            if (level != signal) {
                signal = level;
                repaint();
            }
        } else if (kind == BATTERY) {
            if (level != battery) {
                battery = level;
                repaint();
            }
        }
    }

    // The icon of the strip that shows the level.
    public int getIcon(int kind) {
        if (kind == SIGNAL) {
            int bars = (Math.max(0, signal) * 4 + maxSignal / 2) / maxSignal;
            return Math.min(4, bars);
        }
        return battery * 2 >= maxBattery && battery > 0 ? BATTERY_FULL : BATTERY_EMPTY;
    }

    public void showNotify(boolean shown) {
        ShellComponent shell = getShellComponent();
        if (shell == null) {
            return;
        }
        if (shown && display == null) {
            display = shell.getDisplay();
            display.addJletEventListener(listener);
            // The levels may have changed while no event was heard; read them on the main
            // thread, where painting reads them.
            display.callSerially(new Runnable() {
                public void run() {
                    readLevels();
                }
            });
        } else if (!shown && display != null) {
            display.removeJletEventListener(listener);
            display = null;
        }
    }

    protected int contentHeight() {
        return ICON_HEIGHT;
    }

    public int getPreferredHeight() {
        return ICON_HEIGHT;
    }

    public void paint(Graphics g) {
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, w, h);
        drawIcon(g, getIcon(SIGNAL), 2);
        drawIcon(g, getIcon(BATTERY), w - ICON_WIDTH - 2);
    }

    private void drawIcon(Graphics g, int icon, int left) {
        if (icons == null) {
            return;
        }
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        g.clipRect(left, 0, ICON_WIDTH, ICON_HEIGHT);
        g.drawImage(icons, left - icon * ICON_WIDTH, 0, Graphics.TOP | Graphics.LEFT);
        g.setClip(cx, cy, cw, ch);
    }

    // The display's events: annunciator changes set the level they name.
    class AnnunciatorEventListener implements JletEventListener {
        public void notifyEvent(int type, int kind, int level) {
            if (type == EventQueue.ANN_EVENT) {
                setLevel(kind, level);
            }
        }
    }
}
