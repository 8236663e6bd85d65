package diff;

// try/catch/finally: normal exits, returns and breaks through finally, exceptions replaced or
// swallowed by finally, nested handlers and handler order.
public class Finally {
    static StringBuffer log = new StringBuffer();

    static int returnThroughFinally() {
        try {
            log.append("t");
            return 1;
        } finally {
            log.append("f");
        }
    }

    static int finallyOverridesReturn() {
        try {
            return 1;
        } finally {
            return 2;
        }
    }

    static int finallySwallows() {
        try {
            throw new RuntimeException();
        } finally {
            return 3;
        }
    }

    static void finallyReplaces() {
        try {
            throw new IllegalArgumentException();
        } finally {
            throw new IllegalStateException2();
        }
    }

    static int loopBreak() {
        int n = 0;
        for (int i = 0; i < 10; i++) {
            try {
                if (i == 3) {
                    continue;
                }
                if (i == 6) {
                    break;
                }
                n += i;
            } finally {
                n += 100;
            }
        }
        return n;
    }

    static int nested(int mode) {
        int r = 0;
        try {
            try {
                if (mode == 0) {
                    throw new ArithmeticException();
                }
                if (mode == 1) {
                    throw new NullPointerException();
                }
                if (mode == 2) {
                    int[] a = new int[1];
                    a[mode] = 1;
                }
                r = 1;
            } catch (ArithmeticException e) {
                r = 10;
            } finally {
                r += 1000;
            }
        } catch (NullPointerException e) {
            r += 20;
        } catch (RuntimeException e) {
            r += 30;
        } finally {
            r += 5;
        }
        return r;
    }

    // A finally that holds its own try/catch/finally: a subroutine that calls another.
    static int finallyInFinally(int mode) {
        int r = 0;
        try {
            if (mode == 0) {
                return r + 1;
            }
            r = 2;
        } finally {
            try {
                if (mode == 1) {
                    throw new IllegalArgumentException();
                }
                r += 10;
            } catch (IllegalArgumentException e) {
                r += 20;
            } finally {
                r += 100;
                log.append("i").append(mode);
            }
        }
        return r;
    }

    // A finally inside a catch, leaving through return and break out of both.
    static long finallyInCatch(int mode) {
        long v = 7;
        for (int i = 0; i < 3; i++) {
            try {
                if (i == mode) {
                    throw new ArithmeticException();
                }
                v += i;
            } catch (ArithmeticException e) {
                try {
                    if (mode == 2) {
                        return v * 1000;
                    }
                    if (mode == 1) {
                        break;
                    }
                } finally {
                    v += 50;
                }
            } finally {
                log.append("c").append(i);
            }
        }
        return v;
    }

    static int deep(int depth) {
        if (depth == 0) {
            throw new ArrayIndexOutOfBoundsException();
        }
        try {
            return deep(depth - 1);
        } finally {
            log.append(depth);
        }
    }

    public static void main(String[] args) {
        System.out.println("return " + returnThroughFinally() + " " + log);
        System.out.println("override " + finallyOverridesReturn());
        System.out.println("swallow " + finallySwallows());
        try {
            finallyReplaces();
        } catch (IllegalStateException2 e) {
            System.out.println("replaced");
        } catch (IllegalArgumentException e) {
            System.out.println("not replaced");
        }
        System.out.println("loop " + loopBreak());
        for (int m = 0; m < 4; m++) {
            System.out.println("nested " + m + " " + nested(m));
        }
        log = new StringBuffer();
        for (int m = 0; m < 3; m++) {
            System.out.println("finally in finally " + m + " " + finallyInFinally(m));
            System.out.println("finally in catch " + m + " " + finallyInCatch(m));
        }
        System.out.println("log " + log);
        log = new StringBuffer();
        try {
            deep(5);
        } catch (IndexOutOfBoundsException e) {
            System.out.println("deep " + log);
        }
        try {
            Object o = "x";
            Integer2 i = (Integer2) o;
            System.out.println("no cast error " + i);
        } catch (ClassCastException e) {
            System.out.println("cast error");
        }
        try {
            throw new Error("boom");
        } catch (Throwable t) {
            System.out.println("throwable " + t.getMessage());
        }
    }
}

class IllegalStateException2 extends RuntimeException {
}

class Integer2 {
}
