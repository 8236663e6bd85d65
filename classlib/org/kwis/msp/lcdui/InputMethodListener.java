package org.kwis.msp.lcdui;

// The text that an InputMethodHandler types into. The listener keeps the text and its caret;
// the character being composed is shown at the caret apart from the text until it is entered
// or replaced.
public interface InputMethodListener {
    // The character being composed changed: text is shown at the caret in place of what the
    // composition showed before; an empty text shows nothing. It is no part of the text yet.
    void compositionChanged(String text);

    // Text entered for good: the composition shown ends, the text goes in at the caret and the
    // caret moves past it.
    void textCommitted(String text);
}
