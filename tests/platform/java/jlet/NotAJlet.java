package jlet;

// Names that the launcher cannot make a Jlet of: not a Jlet, and a Jlet whose constructor
// throws.
public class NotAJlet {
    public static class Throwing extends org.kwis.msp.lcdui.Jlet {
        public Throwing() {
            throw new IllegalStateException("no");
        }

        protected void startApp(String[] args) {
        }

        protected void destroyApp(boolean unconditional) {
        }
    }
}
