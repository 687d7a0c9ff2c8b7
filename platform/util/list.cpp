// CLIST: doubly linked list of malloc'ed data pointers that the nodes own.
#include "platform/util/list.h"

#include <cstdlib>
#include <new>

CLIST::CLIST() : first(nullptr), last(nullptr), count(0) {}

CLIST::~CLIST() { Clear(); }

// Data is released with free, so it must come from malloc. The next pointer is read before its
// node is deleted.
void CLIST::Clear()
{
    LIST_NODE* node = first;
    while (node) {
        LIST_NODE* next = node->next;
        std::free(node->data);
        delete node;
        node = next;
    }
    first = last = nullptr;
    count = 0;
}

void* CLIST::Get(uint32_t key) const
{
    for (LIST_NODE* node = first; node; node = node->next) {
        if (node->key == key) return node->data;
    }
    return nullptr;
}

// The old data under the key is freed first, even if the allocation then fails. The new node goes
// to the end, so setting an existing key changes the list order.
int CLIST::Set(uint32_t key, void* data)
{
    Remove(key);
    LIST_NODE* node = new (std::nothrow) LIST_NODE;
    if (!node) return 1;
    node->prev = last;
    node->next = nullptr;
    node->key = key;
    node->data = data;
    if (last) last->next = node;
    else first = node;
    last = node;
    ++count;
    return 0;
}

// The count is a free key while the keys run from 0 without gaps; after removing from the middle,
// Renumber(0) restores that.
int CLIST::Append(void* data) { return Set(count, data); }

void CLIST::Remove(uint32_t key)
{
    LIST_NODE* node = first;
    while (node && node->key != key) node = node->next;
    if (!node) return;
    if (node->prev) node->prev->next = node->next;
    else first = node->next;
    if (node->next) node->next->prev = node->prev;
    else last = node->prev;
    std::free(node->data);
    delete node;
    --count;
}

// The old data is not freed and passes back to the caller, which must keep its own pointer to it.
int CLIST::Replace(uint32_t key, void* data)
{
    for (LIST_NODE* node = first; node; node = node->next) {
        if (node->key == key) {
            node->data = data;
            return 0;
        }
    }
    return 1;
}

void CLIST::Renumber(uint32_t firstKey)
{
    for (LIST_NODE* node = first; node; node = node->next) node->key = firstKey++;
}
