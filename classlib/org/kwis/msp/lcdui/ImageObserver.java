package org.kwis.msp.lcdui;

// Told about every frame of an animation that Image.play steps.
public interface ImageObserver {
    // The next frame of img has been decoded into it: status 0 when more frames follow, 1 when
    // the animation has ended with this frame, negative when the frame could not be decoded
    // (the image then shows its previous frame and the animation has ended).
    void imageUpdate(Image img, int status);
}
