// Helpers for the script machine tests: assemble a program (checking that the disassembly
// assembles back to the same bytes), write it as a loose file in the working folder, and run a
// machine over it.
#pragma once
#include "script/script.h"
#include "tools/lib/script_asm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace script_test {

// The machine's data folder: the working folder of the test program.
inline const char* BaseDir() { return ".\\"; }

inline std::vector<uint8_t> Assemble(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Sasm_Assemble(source, &bytes, &error)) {
        ADD_FAILURE() << "assembly failed: " << error << "\n" << source;
        return {};
    }
    std::string text;
    std::vector<uint8_t> again;
    if (!Sasm_Disassemble(bytes, &text, &error)) {
        ADD_FAILURE() << "disassembly failed: " << error;
    } else if (!Sasm_Assemble(text, &again, &error)) {
        ADD_FAILURE() << "disassembly does not assemble: " << error << "\n" << text;
    } else {
        EXPECT_EQ(again, bytes) << "round trip changed the bytes:\n" << text;
    }
    return bytes;
}

inline bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Writes an assembled program as a loose file and returns its name.
inline std::string WriteScript(const std::string& name, const std::string& source)
{
    EXPECT_TRUE(WriteFile(name, Assemble(source))) << name;
    return name;
}

// A machine with one program loaded as the main task in slot 0.
inline std::unique_ptr<CSCRIPT> Start(const std::string& name, const std::string& source)
{
    std::unique_ptr<CSCRIPT> vm(new CSCRIPT(BaseDir()));
    WriteScript(name, source);
    EXPECT_EQ(vm->Load(0, name.c_str(), -1, 1), 0) << name;
    return vm;
}

// Runs frames of 1.0 until Run reports the end; returns the number of frames run (or -1 when
// the limit passed first).
inline int RunToEnd(CSCRIPT* vm, int limit = 1000, float frames = 1.0f, int skip = 0)
{
    for (int i = 1; i <= limit; ++i) {
        if (vm->Run(frames, skip)) return i;
    }
    return -1;
}

}  // namespace script_test
