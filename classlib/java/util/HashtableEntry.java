package java.util;

// One mapping of a Hashtable, chained within its bucket.
class HashtableEntry {
    int hash;
    Object key;
    Object value;
    HashtableEntry next;

    HashtableEntry(int hash, Object key, Object value, HashtableEntry next) {
        this.hash = hash;
        this.key = key;
        this.value = value;
        this.next = next;
    }
}
