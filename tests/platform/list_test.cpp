// CLIST: keys, order and who frees the data. Data is malloc'ed as the list requires; the
// sanitizer build reports a leak or a double free if ownership goes wrong.
#include "platform/util/list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char* Text(const char* s)
{
    char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
    std::strcpy(p, s);
    return p;
}

// Keys and texts in list order.
std::string Dump(const CLIST& list)
{
    std::string out;
    for (LIST_NODE* n = list.GetFirst(); n; n = n->next)
        out += std::to_string(n->key) + "=" + static_cast<const char*>(n->data) + " ";
    return out;
}

TEST(ClistTest, SetAppendGetKeepInsertionOrder)
{
    CLIST list;
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.Append(Text("a")), 0);  // key 0
    EXPECT_EQ(list.Append(Text("b")), 0);  // key 1
    EXPECT_EQ(list.Set(7, Text("c")), 0);
    EXPECT_EQ(list.Set(1, Text("B")), 0);  // replaces key 1 and moves it to the end
    EXPECT_EQ(Dump(list), "0=a 7=c 1=B ");
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(static_cast<const char*>(list.Get(7)), "c");

    // The back links follow the same order.
    for (LIST_NODE* n = list.GetFirst(); n && n->next; n = n->next) EXPECT_EQ(n->next->prev, n);
}

TEST(ClistTest, AppendAfterRemoveTakesTheCountAsKey)
{
    CLIST list;
    list.Append(Text("zero"));
    list.Append(Text("one"));
    list.Append(Text("two"));
    list.Remove(0);
    // Keys are now 1 and 2; the count 2 is the new key, which replaces the node holding key 2.
    EXPECT_EQ(list.Append(Text("new")), 0);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(Dump(list), "1=one 2=new ");
}

TEST(ClistTest, RemoveReplaceClearOwnership)
{
    CLIST list;
    list.Set(5, Text("first"));
    list.Set(6, Text("second"));
    list.Set(7, Text("third"));

    list.Remove(42);  // absent: nothing happens
    EXPECT_EQ(list.GetCount(), 3u);
    list.Remove(6);  // middle node: links mended, data freed
    EXPECT_EQ(Dump(list), "5=first 7=third ");
    list.Remove(7);  // last node
    list.Set(8, Text("tail"));
    EXPECT_EQ(Dump(list), "5=first 8=tail ");

    // Replace hands over a pointer without freeing the old one.
    char* old = static_cast<char*>(list.Get(5));
    EXPECT_EQ(list.Replace(5, Text("swapped")), 0);
    EXPECT_STREQ(old, "first");  // still alive
    std::free(old);
    char* orphan = Text("orphan");
    EXPECT_EQ(list.Replace(99, orphan), 1);
    std::free(orphan);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirst(), nullptr);
    list.Append(Text("again"));  // usable after Clear
    EXPECT_EQ(Dump(list), "0=again ");
}

TEST(ClistTest, DuplicateKeysFindTheFirstAndRenumber)
{
    CLIST list;
    list.Set(1, Text("x"));
    list.Set(2, Text("y"));
    void* y = list.Get(2);
    list.Replace(2, nullptr);  // a null data pointer is allowed and not freed
    std::free(y);
    list.Renumber(10);
    EXPECT_EQ(list.Get(1), nullptr);
    EXPECT_STREQ(static_cast<const char*>(list.Get(10)), "x");
    EXPECT_EQ(list.Get(11), nullptr);
    list.Renumber(3);
    list.Set(4, Text("z"));  // removes key 4 (the null entry) first
    list.Renumber(0);
    list.GetFirst()->next->key = 0;  // two nodes with key 0: lookups take the first
    EXPECT_STREQ(static_cast<const char*>(list.Get(0)), "x");
    list.Remove(0);
    EXPECT_STREQ(static_cast<const char*>(list.Get(0)), "z");
}

}  // namespace
