// A class the launcher can make but that is no Jlet.
public class PlainClass {
    public PlainClass() {
    }
}
