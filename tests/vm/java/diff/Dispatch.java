package diff;

// Virtual, interface, super and static dispatch, overriding through several levels, and
// the type tests.
public class Dispatch {
    interface Shape {
        int area();

        String name();
    }

    interface Named {
        String name();
    }

    interface Both extends Shape, Named {
        int sides();
    }

    abstract static class Base implements Shape {
        int scale = 1;

        public String name() {
            return "base";
        }

        String describe() {
            return name() + ":" + area() + ":" + helper();
        }

        private String helper() {
            return "base-helper";
        }

        static String kind() {
            return "static-base";
        }
    }

    static class Square extends Base implements Both {
        int side;

        Square(int side) {
            this.side = side;
        }

        public int area() {
            return side * side * scale;
        }

        public String name() {
            return "square";
        }

        public int sides() {
            return 4;
        }

        private String helper() {
            return "square-helper";
        }
    }

    static class Cube extends Square {
        Cube(int side) {
            super(side);
            scale = 6;
        }

        public String name() {
            return "cube/" + super.name();
        }

        static String kind() {
            return "static-cube";
        }
    }

    static class Circle extends Base {
        public int area() {
            return 3 * scale;
        }
    }

    static long sum(long a, int b, long c, int d, long e, int f, long g, int h) {
        return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8;
    }

    static int many(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8,
                    int a9, long b0, long b1, long b2, long b3, long b4, long b5, long b6, long b7,
                    long b8, long b9) {
        return a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + (int) (b0 + b1 + b2 + b3 + b4 + b5
                                                                        + b6 + b7 + b8 + b9);
    }

    public static void main(String[] args) {
        Shape[] shapes = {new Square(3), new Cube(2), new Circle()};
        for (int i = 0; i < shapes.length; i++) {
            Shape s = shapes[i];
            Base b = (Base) s;
            System.out.println(s.name() + " " + s.area() + " " + b.describe());
            System.out.println("  both " + (s instanceof Both) + " named " + (s instanceof Named)
                               + " square " + (s instanceof Square) + " cube "
                               + (s instanceof Cube));
            if (s instanceof Both) {
                Both both = (Both) s;
                Named n = both;
                System.out.println("  sides " + both.sides() + " " + n.name());
            }
            try {
                Square q = (Square) s;
                System.out.println("  square side " + q.side);
            } catch (ClassCastException e) {
                System.out.println("  not a square");
            }
        }
        System.out.println(Base.kind() + " " + Cube.kind());
        System.out.println("sum " + sum(1, 2, 3, 4, 5, 6, 7, 8));
        System.out.println("many " + many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                          17, 18, 19, 20));
        Object o = new Cube(1);
        System.out.println("object " + (o instanceof Shape) + " " + o.equals(o) + " "
                           + o.equals(shapes[0]));
        Shape none = null;
        try {
            none.area();
        } catch (NullPointerException e) {
            System.out.println("null receiver");
        }
        System.out.println("null instanceof " + (none instanceof Shape));
    }
}
