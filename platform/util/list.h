// CLIST: a doubly linked list of owned data pointers keyed by a 32-bit number. The nodes own
// their data: data put into a list must come from malloc (or calloc), and removing a node or
// clearing the list frees it. Lookups take the first node from the front whose key matches.
#pragma once
#include <cstdint>

struct LIST_NODE {
    LIST_NODE* prev;
    LIST_NODE* next;
    uint32_t key;
    void* data;
};

class CLIST {
public:
    CLIST();
    ~CLIST();
    CLIST(const CLIST&) = delete;
    CLIST& operator=(const CLIST&) = delete;

    void Clear();
    void* Get(uint32_t key) const;
    int Set(uint32_t key, void* data);
    int Append(void* data);
    void Remove(uint32_t key);
    int Replace(uint32_t key, void* data);
    void Renumber(uint32_t firstKey);
    uint32_t GetCount() const { return count; }

    LIST_NODE* GetFirst() const { return first; }

private:
    LIST_NODE* first;
    LIST_NODE* last;
    uint32_t count;
};
