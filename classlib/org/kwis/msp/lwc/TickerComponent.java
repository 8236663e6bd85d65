package org.kwis.msp.lwc;

import java.util.Timer;
import java.util.TimerTask;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A line of text that runs from right to left, again and again, while the component is
// shown. A java.util.Timer moves it; the timer only moves the offset and asks for a repaint.
public class TickerComponent extends Component {
    private String text;
    private int step = 2;
    private int delay = 100;
    private int offset; // how far the text has run in from the right edge
    private Timer timer;

    public TickerComponent(String text) {
        setText(text);
    }

    public String getText() {
        return text;
    }

    public void setText(String text) {
        this.text = text == null ? "" : text;
        synchronized (this) {
            offset = 0;
        }
        repaint();
    }

    // Pixels per step and ms between steps.
    public void setSpeed(int step, int delay) {
        if (step <= 0 || delay <= 0) {
            throw new IllegalArgumentException("step " + step + " delay " + delay);
        }
        this.step = step;
        this.delay = delay;
        if (timer != null) {
            stop();
            start();
        }
    }

    public synchronized int getOffset() {
        return offset;
    }

    public boolean isRunning() {
        return timer != null;
    }

    public void start() {
        if (timer == null) {
            timer = new Timer();
            timer.schedule(new RunTicker(), delay, delay);
        }
    }

    public void stop() {
        if (timer != null) {
            timer.cancel();
            timer = null;
        }
    }

    public void showNotify(boolean shown) {
        if (shown) {
            start();
        } else {
            stop();
        }
    }

    synchronized void advance() {
        int length = getFont().stringWidth(text) + w;
        offset = length <= 0 ? 0 : (offset + step) % length;
    }

    protected int contentHeight() {
        return getFont().getHeight();
    }

    protected void paintContent(Graphics g) {
        Font f = getFont();
        g.setFont(f);
        g.setColor(getDecorator().getForeground());
        g.drawString(text, w - 2 * Decorator.INSET - getOffset(), 0,
                     Graphics.TOP | Graphics.LEFT);
    }

    // One step of the run, on the timer's thread.
    class RunTicker extends TimerTask {
        public void run() {
            advance();
            repaint();
        }
    }
}
