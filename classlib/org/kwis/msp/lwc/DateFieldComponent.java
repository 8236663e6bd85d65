package org.kwis.msp.lwc;

import java.util.Calendar;
import java.util.Date;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A date shown as "YYYY.MM.DD" in a framed line. SELECT opens an editing card over the
// display: LEFT and RIGHT pick the year, the month or the day, UP and DOWN step it, digits
// type it; SELECT or SOFT1 takes the date (the change listener gets it as a Date when it
// differs), CLEAR or SOFT2 leaves it as it was.
public class DateFieldComponent extends Component {
    private final Calendar calendar = Calendar.getInstance();
    private ChangeListener listener;
    private EditCard editor;

    public DateFieldComponent() {
        this(new Date());
    }

    public DateFieldComponent(Date date) {
        focusable = true;
        calendar.setTime(date == null ? new Date() : date);
    }

    public Date getDate() {
        return calendar.getTime();
    }

    // Sets the date as the program wants it; no listener is told.
    public void setDate(Date date) {
        if (date == null) {
            throw new NullPointerException("date is null");
        }
        calendar.setTime(date);
        repaint();
    }

    // A copy of the date's fields to read.
    public Calendar getCalendar() {
        Calendar c = Calendar.getInstance();
        c.setTime(calendar.getTime());
        return c;
    }

    public void setChangeListener(ChangeListener listener) {
        this.listener = listener;
    }

    public boolean isEditing() {
        return editor != null;
    }

    public boolean keyNotify(int type, int key) {
        if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_SELECT) {
            openEditor();
            return true;
        }
        return false;
    }

    public void openEditor() {
        ShellComponent shell = getShellComponent();
        if (shell == null || editor != null) {
            return;
        }
        editor = new EditCard(this, shell.getDisplay());
        shell.getDisplay().pushCard(editor);
    }

    void editorClosed(boolean take) {
        EditCard closing = editor;
        if (closing == null) {
            return;
        }
        editor = null;
        closing.getDisplay().removeCard(closing);
        if (take) {
            Date before = calendar.getTime();
            calendar.set(closing.year, closing.month, closing.day);
            Date after = calendar.getTime();
            repaint();
            if (listener != null && before.getTime() != after.getTime()) {
                listener.changed(this, after);
            }
        }
    }

    public void showNotify(boolean shown) {
        if (!shown) {
            editorClosed(false);
        }
    }

    static String twoDigits(int v) {
        return v < 10 ? "0" + v : String.valueOf(v);
    }

    static String text(int year, int month, int day) {
        return year + "." + twoDigits(month + 1) + "." + twoDigits(day);
    }

    public String getText() {
        return text(calendar.get(Calendar.YEAR), calendar.get(Calendar.MONTH),
                    calendar.get(Calendar.DAY_OF_MONTH));
    }

    protected boolean hasBorder() {
        return true;
    }

    protected int contentWidth() {
        return getFont().stringWidth("0000.00.00") + 4;
    }

    protected int contentHeight() {
        return getFont().getHeight() + 2;
    }

    protected void paintContent(Graphics g) {
        g.setFont(getFont());
        g.setColor(getDecorator().getForeground());
        g.drawString(getText(), 2, 1, Graphics.TOP | Graphics.LEFT);
    }

    // The card the date is edited on: the three fields, the one being edited highlighted.
    static class EditCard extends Card {
        final DateFieldComponent field;
        int year;
        int month; // 0 to 11
        int day;
        int part; // 0 year, 1 month, 2 day
        int typed; // digits typed into the part so far
        int typedValue;

        EditCard(DateFieldComponent field, Display display) {
            super(display);
            this.field = field;
            year = field.calendar.get(Calendar.YEAR);
            month = field.calendar.get(Calendar.MONTH);
            day = field.calendar.get(Calendar.DAY_OF_MONTH);
        }

        static int daysIn(int year, int month) {
            if (month == 1) {
                boolean leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
                return leap ? 29 : 28;
            }
            return month == 3 || month == 5 || month == 8 || month == 10 ? 30 : 31;
        }

        void step(int delta) {
            if (part == 0) {
                year = Math.max(1970, Math.min(2099, year + delta));
            } else if (part == 1) {
                month = (month + delta + 12) % 12;
            } else {
                int n = daysIn(year, month);
                day = (day - 1 + delta + n) % n + 1;
            }
            day = Math.min(day, daysIn(year, month));
        }

        void digit(int d) {
            int digits = part == 0 ? 4 : 2;
            // what was typed, apart from the clamped field it shows in
            typedValue = typed == 0 ? d : typedValue * 10 + d;
            typed++;
            int value = typedValue;
            if (part == 0) {
                year = value;
            } else if (part == 1) {
                month = Math.max(1, Math.min(12, value)) - 1;
            } else {
                day = Math.max(1, Math.min(daysIn(year, month), value));
            }
            if (typed == digits) {
                if (part == 0) {
                    year = Math.max(1970, Math.min(2099, year));
                }
                day = Math.min(day, daysIn(year, month));
                typed = 0;
                part = Math.min(2, part + 1);
            }
        }

        public boolean keyNotify(int type, int key) {
            if (type != EventQueue.KEY_PRESSED && type != EventQueue.KEY_REPEATED) {
                return true;
            }
            if (key == EventQueue.KEY_SELECT || key == EventQueue.KEY_SOFT1) {
                if (type == EventQueue.KEY_PRESSED) {
                    field.editorClosed(true);
                }
                return true;
            }
            if (key == EventQueue.KEY_CLEAR || key == EventQueue.KEY_SOFT2) {
                if (type == EventQueue.KEY_PRESSED) {
                    field.editorClosed(false);
                }
                return true;
            }
            if (key == EventQueue.KEY_LEFT || key == EventQueue.KEY_RIGHT) {
                part = (part + (key == EventQueue.KEY_LEFT ? 2 : 1)) % 3;
                typed = 0;
                day = Math.min(day, daysIn(year, month));
            } else if (key == EventQueue.KEY_UP || key == EventQueue.KEY_DOWN) {
                typed = 0;
                step(key == EventQueue.KEY_UP ? 1 : -1);
            } else if (key >= '0' && key <= '9') {
                digit(key - '0');
            } else {
                return true;
            }
            repaint();
            return true;
        }

        public void paint(Graphics g) {
            Decorator d = field.getDecorator();
            Font f = field.getFont();
            g.setColor(d.getBackground());
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setFont(f);
            String[] parts = {String.valueOf(year), twoDigits(month + 1), twoDigits(day)};
            int x = (getWidth() - f.stringWidth(text(year, month, day))) / 2;
            int y = (getHeight() - f.getHeight()) / 2;
            for (int i = 0; i < 3; i++) {
                int pw = f.stringWidth(parts[i]);
                if (i == part) {
                    g.setColor(d.getFocusColor());
                    g.fillRect(x - 1, y - 1, pw + 2, f.getHeight() + 2);
                    g.setColor(d.getBackground());
                } else {
                    g.setColor(d.getForeground());
                }
                g.drawString(parts[i], x, y, Graphics.TOP | Graphics.LEFT);
                x += pw;
                if (i < 2) {
                    g.setColor(d.getForeground());
                    g.drawChar('.', x, y, Graphics.TOP | Graphics.LEFT);
                    x += f.charWidth('.');
                }
            }
        }
    }
}
