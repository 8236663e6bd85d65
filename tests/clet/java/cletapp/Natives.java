package cletapp;

public class Natives {
    static native int add(int a, int b);
    static native int twice(int v);
    static native long twice(long v);
    native String greet(String name);
    static native void fail(String message);
    static native String flavour();
    static native int sum(int[] values);
    static native int startTimers(int ms, int param);
    static native void exit(int value);
    // Implemented by no library.
    static native int missing();
}

// '_' and '$' in the class name and in the method name.
class Odd_Name$Inner {
    static native int do_it$now();
}
