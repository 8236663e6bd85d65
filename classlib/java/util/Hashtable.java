package java.util;

// Buckets, growth and enumeration order are the JDK's: index (hash & 0x7FFFFFFF) % length,
// new entries at the head of their bucket, growth to 2n + 1 when count reaches the
// threshold, enumeration from the last bucket down.
public class Hashtable {
    private HashtableEntry[] table;
    private int count;
    private int threshold;
    private float loadFactor;

    public Hashtable(int initialCapacity, float loadFactor) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException("Illegal Capacity: " + initialCapacity);
        }
        if (loadFactor <= 0 || loadFactor != loadFactor) {
            throw new IllegalArgumentException("Illegal Load: " + Float.toString(loadFactor));
        }
        if (initialCapacity == 0) {
            initialCapacity = 1;
        }
        this.loadFactor = loadFactor;
        table = new HashtableEntry[initialCapacity];
        threshold = thresholdFor(initialCapacity);
    }

    public Hashtable(int initialCapacity) {
        this(initialCapacity, 0.75f);
    }

    public Hashtable() {
        this(11, 0.75f);
    }

    private int thresholdFor(int capacity) {
        float t = capacity * loadFactor;
        return t >= 2147483639.0f ? 2147483639 : (int) t;
    }

    public int size() {
        return count;
    }

    public boolean isEmpty() {
        return count == 0;
    }

    public synchronized Enumeration keys() {
        return new HashtableEnumerator(table, true);
    }

    public synchronized Enumeration elements() {
        return new HashtableEnumerator(table, false);
    }

    public synchronized boolean contains(Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        HashtableEntry[] tab = table;
        for (int i = tab.length; i-- > 0;) {
            for (HashtableEntry e = tab[i]; e != null; e = e.next) {
                if (e.value.equals(value)) {
                    return true;
                }
            }
        }
        return false;
    }

    public boolean containsValue(Object value) {
        return contains(value);
    }

    public synchronized boolean containsKey(Object key) {
        HashtableEntry[] tab = table;
        int hash = key.hashCode();
        int index = (hash & 0x7FFFFFFF) % tab.length;
        for (HashtableEntry e = tab[index]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                return true;
            }
        }
        return false;
    }

    public synchronized Object get(Object key) {
        HashtableEntry[] tab = table;
        int hash = key.hashCode();
        int index = (hash & 0x7FFFFFFF) % tab.length;
        for (HashtableEntry e = tab[index]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                return e.value;
            }
        }
        return null;
    }

    protected void rehash() {
        int oldCapacity = table.length;
        HashtableEntry[] oldMap = table;
        int newCapacity = (oldCapacity << 1) + 1;
        HashtableEntry[] newMap = new HashtableEntry[newCapacity];
        threshold = thresholdFor(newCapacity);
        table = newMap;
        for (int i = oldCapacity; i-- > 0;) {
            for (HashtableEntry old = oldMap[i]; old != null;) {
                HashtableEntry e = old;
                old = old.next;
                int index = (e.hash & 0x7FFFFFFF) % newCapacity;
                e.next = newMap[index];
                newMap[index] = e;
            }
        }
    }

    public synchronized Object put(Object key, Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        HashtableEntry[] tab = table;
        int hash = key.hashCode();
        int index = (hash & 0x7FFFFFFF) % tab.length;
        for (HashtableEntry e = tab[index]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                Object old = e.value;
                e.value = value;
                return old;
            }
        }
        if (count >= threshold) {
            rehash();
            tab = table;
            index = (hash & 0x7FFFFFFF) % tab.length;
        }
        tab[index] = new HashtableEntry(hash, key, value, tab[index]);
        count++;
        return null;
    }

    public synchronized Object remove(Object key) {
        HashtableEntry[] tab = table;
        int hash = key.hashCode();
        int index = (hash & 0x7FFFFFFF) % tab.length;
        for (HashtableEntry e = tab[index], prev = null; e != null; prev = e, e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                if (prev != null) {
                    prev.next = e.next;
                } else {
                    tab[index] = e.next;
                }
                count--;
                Object old = e.value;
                e.value = null;
                return old;
            }
        }
        return null;
    }

    public synchronized void clear() {
        HashtableEntry[] tab = table;
        for (int index = tab.length; --index >= 0;) {
            tab[index] = null;
        }
        count = 0;
    }

    public synchronized Object clone() {
        Hashtable t = new Hashtable(table.length, loadFactor);
        t.threshold = threshold;
        t.count = count;
        for (int i = table.length; i-- > 0;) {
            HashtableEntry copy = null;
            HashtableEntry last = null;
            for (HashtableEntry e = table[i]; e != null; e = e.next) {
                HashtableEntry n = new HashtableEntry(e.hash, e.key, e.value, null);
                if (last == null) {
                    copy = n;
                } else {
                    last.next = n;
                }
                last = n;
            }
            t.table[i] = copy;
        }
        return t;
    }

    public synchronized String toString() {
        if (count == 0) {
            return "{}";
        }
        StringBuffer sb = new StringBuffer();
        sb.append('{');
        boolean first = true;
        for (int i = table.length; i-- > 0;) {
            for (HashtableEntry e = table[i]; e != null; e = e.next) {
                if (!first) {
                    sb.append(", ");
                }
                first = false;
                sb.append(e.key == this ? "(this Map)" : e.key.toString());
                sb.append('=');
                sb.append(e.value == this ? "(this Map)" : e.value.toString());
            }
        }
        return sb.append('}').toString();
    }

    public synchronized boolean equals(Object o) {
        if (o == this) {
            return true;
        }
        if (!(o instanceof Hashtable)) {
            return false;
        }
        Hashtable t = (Hashtable) o;
        if (t.size() != count) {
            return false;
        }
        for (int i = table.length; i-- > 0;) {
            for (HashtableEntry e = table[i]; e != null; e = e.next) {
                if (!e.value.equals(t.get(e.key))) {
                    return false;
                }
            }
        }
        return true;
    }

    public synchronized int hashCode() {
        int h = 0;
        for (int i = table.length; i-- > 0;) {
            for (HashtableEntry e = table[i]; e != null; e = e.next) {
                h += e.key.hashCode() ^ e.value.hashCode();
            }
        }
        return h;
    }

    private static class HashtableEnumerator implements Enumeration {
        private final HashtableEntry[] table;
        private final boolean keys;
        private int index;
        private HashtableEntry entry;

        HashtableEnumerator(HashtableEntry[] table, boolean keys) {
            this.table = table;
            this.keys = keys;
            this.index = table.length;
        }

        public boolean hasMoreElements() {
            while (entry == null && index > 0) {
                entry = table[--index];
            }
            return entry != null;
        }

        public Object nextElement() {
            while (entry == null && index > 0) {
                entry = table[--index];
            }
            if (entry == null) {
                throw new NoSuchElementException("Hashtable Enumerator");
            }
            HashtableEntry e = entry;
            entry = e.next;
            return keys ? e.key : e.value;
        }
    }
}
