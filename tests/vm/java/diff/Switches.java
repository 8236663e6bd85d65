package diff;

// tableswitch and lookupswitch with their opcode at each of the four alignments (the
// expression before the switch takes 1 to 4 bytes of code), with keys below, inside and above
// their ranges, fall-through and char keys.
public class Switches {
    static int table1(int v) {
        switch (v) {
        case -2: return 10;
        case -1: return 11;
        case 0: return 12;
        case 1: return 13;
        case 2: return 14;
        case 3: return 15;
        case 5: return 16;
        default: return -1;
        }
    }

    static int table2(int v) {
        switch (-v) {
        case -2: return 10;
        case -1: return 11;
        case 0: return 12;
        case 1: return 13;
        case 2: return 14;
        case 3: return 15;
        case 5: return 16;
        default: return -1;
        }
    }

    static int table3(int v) {
        int a = v;
        switch (a) {
        case -2: return 10;
        case -1: return 11;
        case 0: return 12;
        case 1: return 13;
        case 2: return 14;
        case 3: return 15;
        case 5: return 16;
        default: return -1;
        }
    }

    static int table0(int v) {
        switch (v ^ 100) {
        case -2: return 10;
        case -1: return 11;
        case 0: return 12;
        case 1: return 13;
        case 2: return 14;
        case 3: return 15;
        case 5: return 16;
        default: return -1;
        }
    }

    static int lookup1(int v) {
        switch (v) {
        case -2147483648: return 10;
        case -1000000: return 11;
        case -5: return 12;
        case 17: return 13;
        case 4000: return 14;
        case 30000: return 15;
        case 2147483647: return 16;
        default: return -1;
        }
    }

    static int lookup2(int v) {
        switch (-v) {
        case -2147483648: return 10;
        case -1000000: return 11;
        case -5: return 12;
        case 17: return 13;
        case 4000: return 14;
        case 30000: return 15;
        case 2147483647: return 16;
        default: return -1;
        }
    }

    static int lookup3(int v) {
        int a = v;
        switch (a) {
        case -2147483648: return 10;
        case -1000000: return 11;
        case -5: return 12;
        case 17: return 13;
        case 4000: return 14;
        case 30000: return 15;
        case 2147483647: return 16;
        default: return -1;
        }
    }

    static int lookup0(int v) {
        switch (v ^ 100) {
        case -2147483648: return 10;
        case -1000000: return 11;
        case -5: return 12;
        case 17: return 13;
        case 4000: return 14;
        case 30000: return 15;
        case 2147483647: return 16;
        default: return -1;
        }
    }

    static String fallThrough(int v) {
        StringBuffer b = new StringBuffer();
        switch (v) {
        case 0: b.append('a');
        case 1: b.append('b');
        case 2: b.append('c'); break;
        case 5: b.append('x');
        default: b.append('d');
        }
        return b.toString();
    }

    static String chars(char c) {
        switch (c) {
        case 'a': return "A";
        case 'z': return "Z";
        case '\uFFFF': return "max";
        default: return "?";
        }
    }

    public static void main(String[] args) {
        int[] keys = {0x80000000, -1000000, -105, -101, -100, -99, -6, -5, -2, -1, 0, 1, 2, 3, 4,
                      5, 6, 7, 17, 96, 97, 98, 99, 100, 101, 103, 104, 300, 1000, 4000, 30000,
                      777777, 0x7FFFFFFE, 0x7FFFFFFF};
        for (int i = 0; i < keys.length; i++) {
            int k = keys[i];
            System.out.println(k + ":" + " " + table1(k) + " " + table2(k) + " " + table3(k) + " " + table0(k) + " " + lookup1(k) + " " + lookup2(k) + " " + lookup3(k) + " " + lookup0(k) + " " + fallThrough(k));
        }
        System.out.println(chars('a') + chars('z') + chars('\uFFFF') + chars('q'));
    }
}
