package org.kwis.msp.lcdui;

// One playing animation in the list that the image reader thread serves.
final class ImageElement {
    ImageElement next;
    Image img;
    ImageObserver observer;
    int id; // the program that started it
    long due; // when its next frame is to be decoded (System.currentTimeMillis)

    ImageElement(Image img, ImageObserver observer, int id, long due) {
        this.img = img;
        this.observer = observer;
        this.id = id;
        this.due = due;
    }
}
