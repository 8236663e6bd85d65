package msg;

import com.tolven.javax.microedition.io.sms;
import com.tolven.oem.PlatformUtil;
import com.tolven.oem.SmsPicker;
import org.kwis.msf.io.Message;
import org.kwis.msp.handset.Call;
import org.kwis.msp.lcdui.Jlet;

// The Java cases of the message tests; each argument names one.
public class Cases extends Jlet {
    protected void startApp(String[] args) {
        for (int i = 0; i < args.length; i++) {
            try {
                run(args[i]);
            } catch (Throwable e) {
                System.out.println(args[i] + " " + e);
            }
        }
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {
    }

    static String text(byte[] bytes, int n) {
        return new String(bytes, 0, n);
    }

    // The bytes before the first NUL.
    static String cstr(byte[] bytes) {
        int n = 0;
        while (n < bytes.length && bytes[n] != 0) {
            n++;
        }
        return text(bytes, n);
    }

    static String show(Object value) {
        if (value instanceof byte[]) {
            byte[] b = (byte[]) value;
            String s = "bytes";
            for (int i = 0; i < b.length; i++) {
                s += " " + b[i];
            }
            return s;
        }
        return value.getClass().getName() + " " + value;
    }

    // recv0 that prints what it threw or read.
    static void recv(sms s, byte[] sender, byte[] text, int max, byte[] time) {
        try {
            int n = s.recv0(s0(s), sender, text, max, time);
            System.out.println("recv " + n + " " + cstr(sender) + " " + text(text, n));
        } catch (Exception e) {
            System.out.println("recv " + e);
        }
    }

    static int handle;

    static int s0(sms s) {
        return handle;
    }

    static sms open() throws java.io.IOException {
        sms s = new sms();
        handle = s.open0("SHORTMSG", 0);
        return s;
    }

    void run(String c) throws Exception {
        if (c.equals("read")) {
            sms s = open();
            byte[] time = new byte[7];
            recv(s, new byte[16], new byte[40], 10, time);
            System.out.println("time " + time[1] + " " + time[6]);
            recv(s, null, new byte[40], 10, time);
            recv(s, new byte[16], null, 10, time);
            recv(s, new byte[15], new byte[40], 10, time);
            recv(s, new byte[16], new byte[40], 10, new byte[6]);
            recv(s, new byte[16], new byte[4], 10, time);
            recv(s, new byte[16], new byte[40], -1, time);
            recv(s, new byte[16], new byte[40], 40, time);
            s.close0(handle);
        } else if (c.startsWith("other")) {
            // The handle the system program holds, then an open of the held channel.
            int theirs = Integer.parseInt(c.substring(5));
            sms s = new sms();
            try {
                s.recv0(theirs, new byte[16], new byte[40], 10, new byte[7]);
            } catch (Exception e) {
                System.out.println("their recv " + e);
            }
            try {
                s.close0(theirs);
            } catch (Exception e) {
                System.out.println("their close " + e);
            }
            try {
                s.open0("SHORTMSG", 0);
            } catch (Exception e) {
                System.out.println("held open " + e);
            }
        } else if (c.equals("keep")) {
            open();
            System.out.println("kept " + handle);
        } else if (c.equals("twice")) {
            open();
            try {
                new sms().open0("SHORTMSG", 0);
            } catch (Exception e) {
                System.out.println("second open " + e);
            }
            try {
                new sms().open0("LONGMSG", 0);
            } catch (Exception e) {
                System.out.println("wrong name " + e);
            }
            new sms().close0(handle);
            open();
            System.out.println("reopened " + handle);
        } else if (c.equals("rights")) {
            try {
                new sms().recv0(0, new byte[16], new byte[40], 10, new byte[7]);
            } catch (Exception e) {
                System.out.println("recv0 " + e);
            }
            try {
                SmsPicker.getMessageDirect0(new Message(new byte[4]), 0);
            } catch (Exception e) {
                System.out.println("direct " + e);
            }
            try {
                new sms().send0("1", "2", new byte[1], 1);
            } catch (Exception e) {
                System.out.println("send0 " + e);
            }
        } else if (c.equals("call")) {
            try {
                Call.place0("0101234567");
            } catch (Exception e) {
                System.out.println("place " + e);
            }
            try {
                Call.accept0();
                System.out.println("accepted");
            } catch (Exception e) {
                System.out.println("accept " + e);
            }
            System.out.println("quick start " + PlatformUtil.isQuickStartMode());
        } else if (c.equals("direct")) {
            byte[] data = new byte[5];
            Message m = new Message(data);
            Message got = SmsPicker.getMessageDirect0(m, 0);
            System.out.println("direct " + (got == m) + " " + m.getIndex() + " "
                               + m.getTeleServiceID() + " " + m.getClassification() + " "
                               + m.getAddress() + " " + text(data, 5));
            Message none = new Message(new byte[5]);
            System.out.println("none " + SmsPicker.getMessageDirect0(none, 0) + " "
                               + none.getAddress());
            try {
                SmsPicker.getMessageDirect0(new Message(), 0);
            } catch (Exception e) {
                System.out.println("no data " + e);
            }
        } else if (c.equals("pim")) {
            pim();
        } else if (c.equals("pimread")) {
            System.out.println("open " + Absent.pimOpen() + " groups " + Absent.pimGroupCount());
            try {
                Absent.pimAddGroup("x");
            } catch (Exception e) {
                System.out.println("add group " + e);
            }
            try {
                Absent.cntStore(0, "n", new byte[1]);
            } catch (Exception e) {
                System.out.println("store " + e);
            }
            System.out.println("slot " + Absent.cntSlotName(1));
        } else if (c.equals("pimnone")) {
            try {
                Absent.pimOpen();
            } catch (Exception e) {
                System.out.println("open " + e);
            }
            try {
                Absent.cntRead(1);
            } catch (Exception e) {
                System.out.println("read " + e);
            }
            try {
                Absent.vocoder();
            } catch (Exception e) {
                System.out.println("vocoder " + e);
            }
        } else if (c.equals("content")) {
            System.out.println("store 20000 " + Absent.cntStore(1, "big", new byte[20000]));
            byte[] data = new byte[19999];
            data[19998] = 7;
            System.out.println("store 19999 " + Absent.cntStore(1, "sound", data));
            byte[] back = Absent.cntRead(1);
            System.out.println("read " + back.length + " " + back[19998] + " "
                               + Absent.cntSlotName(1));
            System.out.println("mode " + Absent.cntModeName(1) + " kind " + Absent.cntKindCode(2));
            System.out.println("vocoder " + Absent.vocoder() + " inert " + Absent.inert(1, 2));
        }
    }

    static void pim() {
        System.out.println("open " + Absent.pimOpen() + " fields " + Absent.pimFieldCount());
        System.out.println("fields " + Absent.pimAddField("Photo", 4, 2) + " "
                           + Absent.pimAddField("Long", 8, 0));
        Object[] values = {"abcdefghijklmnopqrstuvwxyz0123456789", "021234", "", "0109876",
                           "a@b", new Integer(2), new byte[] {1, 2, 3, 4},
                           new Integer(0x01020304)};
        System.out.println("write " + Absent.pimWriteRecordAt(3, values));
        Object[] back = Absent.pimReadRecord(3);
        for (int i = 0; i < back.length; i++) {
            System.out.println("field " + i + " " + show(back[i]));
        }
        System.out.println("short bytes " + Absent.pimWriteField(3, 6, new byte[3]));
        System.out.println("string for int " + Absent.pimWriteField(3, 5, "2"));
        System.out.println("int field " + Absent.pimWriteField(3, 5, new Integer(0x0103)));
        System.out.println("group now " + show(Absent.pimReadRecord(3)[5]));
        Object[][] more = {values, values};
        int[] at = Absent.pimAddRecords(more);
        System.out.println("added " + at[0] + " " + at[1]);
        int[] hits = Absent.pimSearch(1, "0109876", true);
        System.out.println("hits " + hits.length / 2 + " " + hits[0] + " " + hits[1]);
        System.out.println("shortcuts "
                           + Absent.pimSetShortcuts(new int[] {2}, new int[] {3}, new int[] {3}));
        int[] s = Absent.pimGetShortcut(2);
        System.out.println("shortcut " + s[0] + " " + s[1]);
        System.out.println("group " + Absent.pimAddGroup("\uAC00\uC871") + " "
                           + Absent.pimGroupName(4).equals("\uAC00\uC871"));
        System.out.println("records " + Absent.pimRecordCount() + " free " + Absent.pimReadRecord(9));
    }
}
