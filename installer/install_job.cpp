/*
 * Checks an update table and carries out the update it describes. The job takes entries from the
 * table, joins them to the install folder and the tool's folder, and reaches disk and screen
 * through INSTALL_FS and INSTALL_VIEW; the small helpers turn registry text, sizes and counts into
 * what the dialogs show. New files and backups are both written under a temporary name and reach
 * their final name by a move. Status results are 0 for success, whereas Install_SpaceSuffices and
 * the bool helpers answer true for yes.
 */
#include "installer/install_job.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/util/debug.h"
#include "core/util/thread.h"
#include "installer/texttable.h"
#include "platform/util/path.h"

namespace {

// A new file is copied beside its target under this suffix and then moved over it, so the old
// file stays as it was until its replacement is complete.
const char kTempSuffix[] = ".new~";

// True when the joined path and its terminator fit in PATH_MAX_BYTES. After false, out holds a cut
// path that must not be used.
bool Join(char* out, const char* a, const char* b, const char* c = "", const char* d = "")
{
    int n = snprintf(out, PATH_MAX_BYTES, "%s%s%s%s", a, b, c, d);
    return n >= 0 && n < PATH_MAX_BYTES;
}

// Steps over one character of code page 932 text; a lead byte at the end is one byte.
inline size_t CharLength(const unsigned char* p) { return Str_CharBytes(reinterpret_cast<const char*>(p), nullptr); }

// Accepts "\\server..." and "C:\..." forms. Setting bit 0x20 folds the drive letter to lower case,
// and the left-to-right tests stop at the terminator, so short or empty text is not read past its
// end.
bool IsFullPath(const char* dir)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dir);
    if (p[0] == '\\' && p[1] == '\\' && p[2]) return true;
    return ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':' && p[2] == '\\';
}

// Each field becomes one line of display text, the last one ending in a line break too.
std::string JoinFields(const CTEXT_TABLE& table, uint32_t line)
{
    std::string text;
    for (uint32_t f = 0; f < table.GetFieldCount(line); f++) {
        text += table.GetString(line, f);
        text += "\n";
    }
    return text;
}

const char* Entry(const CTEXT_TABLE& table, uint32_t index)
{
    return table.GetString(INSTALL_LINE_FIRST_ENTRY + index, 0);
}

// Copies the source to a temporary file beside the target and moves that over the target.
int ReplaceFile(INSTALL_FS* fs, const char* target, const char* source)
{
    char temp[PATH_MAX_BYTES];
    if (!Join(temp, target, kTempSuffix)) return 1;
    if (File_CopyCreatingDirs(fs, temp, source)) {
        // A failed copy can leave part of the file behind.
        if (fs->Exists(temp)) fs->Delete(temp);
        return 1;
    }
    // A read-only old file would refuse to be replaced, so the attribute comes off before the
    // move.
    if (fs->Exists(target)) fs->SetReadOnly(target, 0);
    if (fs->Move(temp, target, 1)) {
        fs->Delete(temp);
        return 1;
    }
    return 0;
}

// Copies an existing file into its backup place unless a backup is already there.
int BackUp(INSTALL_FS* fs, const char* original, const char* backup)
{
    // An earlier backup wins: after a repeated update the file in place may already be the new
    // one, and copying it would lose the original.
    if (fs->Exists(backup)) {
        Debug_Printf("    backup: [%s] kept.\n", backup);
        return 0;
    }
    char temp[PATH_MAX_BYTES];
    if (!Join(temp, backup, kTempSuffix)) return 1;
    // The backup gets its final name only once complete. A partial copy under that name would pass
    // the Exists test above on the next run and be kept as if it were whole.
    if (File_CopyCreatingDirs(fs, temp, original) || fs->Move(temp, backup, 0)) {
        if (fs->Exists(temp)) fs->Delete(temp);
        return 1;
    }
    Debug_Printf("    backup: [%s] → [%s].\n", original, backup);
    return 0;
}

// Ends the job after an error: the message waits for the user, then the dialog is ended with 0.
// The format must take exactly one string.
uint32_t Fail(INSTALL_JOB* job, const char* format, const char* name)
{
    char text[512];
    snprintf(text, sizeof text, format, name);
    job->view->ShowMessage(text, INSTALL_ICON_WARNING);
    Debug_Printf("thread: end (error)\n");
    job->view->End(0);
    return JOB_FAILED;
}

const char kCopyFailed[] = "%s のコピーに失敗しました。";
const char kBackupFailed[] = "%s のバックアップに失敗しました。";
const char kTableBad[] = "%s の内容が正しくありません。";

}  // namespace

// Walks the entry one character at a time and judges each component when its separator or the end
// is reached. "..\a" is refused, since its first component has two dots and nothing else; "..a\b"
// passes because the letter sets other; ". ." is refused because blanks do not count.
int Install_CheckEntry(const char* entry)
{
    if (!entry || !entry[0] || strlen(entry) >= PATH_MAX_BYTES) return 1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(entry);
    if (p[0] == '\\' || p[0] == '/') return 1;  // rooted, or a network path
    // Components between single-byte separators: none may hold a colon (drive or stream) nor
    // be a run of dots (with blanks, which the system strips) that climbs out of the folder.
    size_t dots = 0;
    bool other = false;
    for (;;) {
        unsigned char c = *p;
        if (c == 0 || c == '\\' || c == '/') {
            if (dots >= 2 && !other) return 1;
            if (c == 0) break;
            dots = 0;
            other = false;
            p++;
            continue;
        }
        // Whole characters are stepped over because in code page 932 a trail byte can have the
        // value of a backslash; byte by byte, such a character would look like a separator.
        size_t n = CharLength(p);
        if (n == 1) {
            if (c == ':') return 1;
            if (c == '.') dots++;
            else if (c != ' ') other = true;
        } else {
            other = true;
        }
        p += n;
    }
    return 0;
}

// Works from the outside in: enough lines, then the fields the tool reads, then the two counts,
// then the entries those counts cover. Later code uses the table's strings without null tests and
// relies on this.
int Install_CheckTable(const CTEXT_TABLE& table, char* why)
{
    auto bad = [&](const char* text, long long line) {
        if (why) snprintf(why, 256, "table: %s (line %lld)", text, line);
        return 1;
    };
    if (table.GetLineCount() < INSTALL_LINE_FIRST_ENTRY) return bad("too few lines", table.GetLineCount());
    const struct {
        uint32_t line, fields;
    } need[] = {
        {INSTALL_LINE_CAPTION, 1}, {INSTALL_LINE_PRODUCT, 3}, {INSTALL_LINE_QUESTION, 1}, {INSTALL_LINE_REQUIRED, 1},
        {INSTALL_LINE_STATUS, 1},  {INSTALL_LINE_FOLDERS, 1}, {INSTALL_LINE_FILES, 1},
    };
    for (const auto& n : need) {
        if (table.GetFieldCount(n.line) < n.fields) return bad("missing field", n.line);
    }
    long long folders = table.GetInt(INSTALL_LINE_FOLDERS, 0);
    long long files = table.GetInt(INSTALL_LINE_FILES, 0);
    // The job sets a progress range of 10 * files in an int, so 214748364 files is the most that
    // still fits.
    if (folders < 0 || files < 0 || files > INT32_MAX / 10)
        return bad("count out of range", folders < 0 ? INSTALL_LINE_FOLDERS : INSTALL_LINE_FILES);
    // The sum is formed in 64 bits and cannot overflow. For example, 2 folders and 3 files need 7
    // + 5 = 12 lines.
    if (INSTALL_LINE_FIRST_ENTRY + folders + files > table.GetLineCount())
        return bad("counts past the last line", table.GetLineCount());
    for (long long i = 0; i < folders + files; i++) {
        // A line without fields gives a null entry, which the check refuses as well.
        if (Install_CheckEntry(Entry(table, uint32_t(i))))
            return bad("unsafe or empty entry", INSTALL_LINE_FIRST_ENTRY + i);
    }
    return 0;
}

void Install_FolderFromUninstallCommand(const char* command, char* out)
{
    // Empty is the answer for null input and for a program path too long for the buffer.
    out[0] = 0;
    if (!command) return;
    while (*command == ' ') command++;
    char program[PATH_MAX_BYTES];
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(command);
    if (*p == '"') {
        // The quoted program path.
        const unsigned char* start = ++p;
        while (*p && *p != '"') p += CharLength(p);
        n = static_cast<size_t>(p - start);
        if (n >= sizeof program) return;
        memcpy(program, start, n);
    } else {
        // Unquoted: the path runs to the first ".exe" that a blank or the end follows; without
        // one, the whole text is the path.
        size_t length = strlen(command);
        n = length;
        for (size_t i = 0; i < length; i += CharLength(p + i)) {
            if (length - i >= 4 && p[i] == '.' && (p[i + 1] | 0x20) == 'e' && (p[i + 2] | 0x20) == 'x' &&
                (p[i + 3] | 0x20) == 'e' && (p[i + 4] == ' ' || p[i + 4] == 0)) {
                n = i + 4;
                break;
            }
        }
        if (n >= sizeof program) return;
        memcpy(program, command, n);
    }
    program[n] = 0;
    Path_GetDirectory(out, program);
}

void Install_FormatPercent(char* out, int size, int i, int n)
{
    int percent = 0;
    if (n > 0) {
        // The volatile variables force each step to round to 32 bits. For 29 of 100 the product
        // rounds up to 29.0 and shows 29%; kept in wider precision it would be just under 29 and
        // truncate to 28. With n = 0 the percentage stays 0.
        volatile float ratio = static_cast<float>(i) / static_cast<float>(n);
        volatile float scaled = ratio * 100.0f;
        percent = static_cast<int>(scaled);
    }
    snprintf(out, size_t(size), "%d%% (%d / %d)", percent, i, n);
}

void Install_FormatMB(char* out, int size, int64_t mb) { snprintf(out, size_t(size), "%d MB", static_cast<int>(mb)); }

void Install_FormatGB(char* out, int size, int64_t mb)
{
    // 1536 MB gives "(1.5 GB)".
    float gb = static_cast<float>(mb) / 1024.0f;
    snprintf(out, size_t(size), "(%.1f GB)", gb);
}

int Install_SpaceSuffices(uint32_t freeMB, int32_t requiredMB)
{
    // A negative requirement turns into a huge one: -5 is compared as 4294967291.
    return freeMB >= static_cast<uint32_t>(requiredMB) ? 1 : 0;
}

int File_CopyCreatingDirs(INSTALL_FS* fs, const char* destination, const char* source)
{
    if (fs->Copy(destination, source) == 0) return 0;
    char folder[PATH_MAX_BYTES];
    if (strlen(destination) >= sizeof folder) return 1;
    Path_GetDirectory(folder, destination);
    // The result is ignored; the second copy decides whether the folders are usable.
    if (folder[0]) fs->CreateDirectoryTree(folder);
    return fs->Copy(destination, source) == 0 ? 0 : 1;
}

// The order limits the damage of a stop: the checks touch nothing, backups come next, and
// replacing starts only after all of them succeeded. Each way out calls End exactly once, since
// the progress dialog waits for it. Files replaced before a cancel or failure stay replaced.
uint32_t Install_UpdateJob(void* arg)
{
    INSTALL_JOB* job = static_cast<INSTALL_JOB*>(arg);
    const CTEXT_TABLE& table = *job->table;
    INSTALL_FS* fs = job->fs;
    INSTALL_VIEW* view = job->view;
    Debug_Printf("thread: start.\n");

    char why[256];
    if (Install_CheckTable(table, why)) {
        Debug_Printf("[error] %s\n", why);
        return Fail(job, kTableBad, "update.ini");
    }
    const int files = table.GetInt(INSTALL_LINE_FILES, 0);
    const int folders = table.GetInt(INSTALL_LINE_FOLDERS, 0);
    const char* dest = job->installDir;
    // Ten positions per file.
    view->SetProgressRange(10 * files);

    // Every path must fit before anything is touched.
    if (!IsFullPath(dest)) return Fail(job, kCopyFailed, dest);
    char a[PATH_MAX_BYTES], b[PATH_MAX_BYTES];
    for (int i = 0; i < folders; i++) {
        if (!Join(a, dest, Entry(table, uint32_t(i)))) return Fail(job, kCopyFailed, Entry(table, uint32_t(i)));
    }
    for (int i = 0; i < files; i++) {
        const char* name = Entry(table, uint32_t(folders + i));
        // These are the longest paths built from a file name, so once they fit, the later joins
        // with the same parts fit too and their results are not tested.
        if (!Join(a, dest, "old\\", name, kTempSuffix) || !Join(b, job->moduleDir, "Program\\", name))
            return Fail(job, kCopyFailed, name);
    }

    // The files that the update replaces go into "old\" first; a backup from an earlier run is
    // kept, and a backup that fails stops the job before anything is replaced.
    if (job->installed) {
        for (int i = 0; i < files; i++) {
            const char* name = Entry(table, uint32_t(folders + i));
            Join(a, dest, name);
            // A file that the update adds has no old version to back up.
            if (!fs->Exists(a)) continue;
            Join(b, dest, "old\\", name);
            if (BackUp(fs, a, b)) return Fail(job, kBackupFailed, name);
        }
    }

    for (int i = 0; i < folders; i++) {
        Join(a, dest, Entry(table, uint32_t(i)));
        // A failure here is not reported; it shows up when a file cannot be copied into the
        // folder.
        fs->CreateDirectoryTree(a);
    }

    char percent[64];
    Install_FormatPercent(percent, sizeof percent, 0, files);
    view->SetPercentText(percent);
    const std::string status = JoinFields(table, INSTALL_LINE_STATUS);

    for (int i = 1; i <= files; i++) {
        // Cancel takes effect between files, so a file under way is finished, retries included. No
        // message is shown here; the code that ran the dialog reports the interruption.
        if (job->cancel && job->cancel->load() == 1) {
            Debug_Printf("thread: cancel.\n");
            view->End(0);
            return JOB_FAILED;
        }
        const char* name = Entry(table, uint32_t(folders + i - 1));
        view->SetStatusText(status.c_str());
        view->SetProgressPos(1 + 10 * (i - 1));
        Join(a, dest, name);
        Join(b, job->moduleDir, "Program\\", name);

        int failed = ReplaceFile(fs, a, b);
        // Up to 11 attempts with a second between them, which gives a program still holding the
        // file time to close it.
        for (int retry = 0; failed && retry < INSTALL_RETRIES; retry++) {
            view->Sleep(INSTALL_RETRY_PAUSE_MS);
            failed = ReplaceFile(fs, a, b);
        }
        if (failed) return Fail(job, kCopyFailed, name);
        // A copy can inherit the read-only attribute from its source, which would hinder later
        // writes.
        fs->SetReadOnly(a, 0);

        // File 1 runs through positions 1 to 10, file 2 through 11 to 20. The ten pauses make each
        // file take at least a second.
        for (int position = 1 + 10 * (i - 1); position <= 10 * i; position++) {
            view->SetProgressPos(position);
            view->Sleep(INSTALL_STEP_PAUSE_MS);
        }
        Install_FormatPercent(percent, sizeof percent, i, files);
        view->SetPercentText(percent);
    }

    char text[512];
    snprintf(text, sizeof text, "『%s』 の\nアップデートが完了しました。\n", table.GetString(INSTALL_LINE_PRODUCT, 0));
    // Shown before End, so the progress dialog stays until the user has confirmed.
    view->ShowMessage(text, INSTALL_ICON_INFORMATION);
    Debug_Printf("thread: end.\n");
    view->End(1);
    return JOB_OK;
}
