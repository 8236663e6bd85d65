package interp;

// Renamed to org/kwis/msp/lcdui/Image in Hostile.class.
public class LikeKwisLcduiImag {
    public int w;
}
