/*
 * Fake key generator libraries for the tests, built once per variant with
 * FAKE_EXPORT_* naming the exports and FAKE_ALWAYS fixing a behaviour.
 *
 * Every call writes into the code buffer what it received:
 *   export|first|last|copies|year-month-dayOfWeek-day hour:minute:second.ms[|company[|custom]]
 * and, when $TV_FAKE_LOG names a file, appends that line to it.
 *
 * The first name (or FAKE_ALWAYS) picks a behaviour:
 *   CRASH, ABORT, EXIT, HANG   fault in that way
 *   GARBAGE                    write a bogus frame onto the helper's socket
 *   FORGED                     write a well-formed reply to no call onto it
 *   FILL                       fill the code buffer with 1000 'A' and no NUL
 *   LENGTHS                    code = the lengths of the input texts
 *   SLOW                       take 0.9 s, then answer as usual
 *   FORK                       fork a child that lives on (until killed);
 *                              code = the child's pid
 * FAKE_CRASH_ON_LOAD makes the library abort while it is loaded.
 * With FAKE_KEYFILE the library writes a key file into $TV_FAKE_KEYFILE_DIR
 * for every call; its code is empty for first names starting with "NOCODE",
 * and for first names starting with "MISSING" it names a file it never made.
 */
#include <tallyvane/keygen.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef FAKE_ALWAYS
#define FAKE_ALWAYS ""
#endif

__attribute__((unused)) static void log_line(const char* line)
{
    const char* path = getenv("TV_FAKE_LOG");
    if (!path || !*path)
        return;
    FILE* f = fopen(path, "a");
    if (!f)
        return;
    fprintf(f, "%s\n", line);
    fclose(f);
}

__attribute__((unused)) static int starts_with(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

/* Copies a text into an interface buffer, cutting it to fit. */
__attribute__((unused)) static void put(char* out, const char* text)
{
    size_t n = strlen(text);
    if (n > TV_KEYGEN_BUFFER_SIZE - 1)
        n = TV_KEYGEN_BUFFER_SIZE - 1;
    memcpy(out, text, n);
    out[n] = '\0';
}

__attribute__((unused)) static void behave(const char* tag, char* code, char* first, char* last,
                                           int32_t copies, TvSystemTime d, char* keyFile, char* company,
                                           char* custom)
{
    const char* what = *FAKE_ALWAYS ? FAKE_ALWAYS : first;
    if (strcmp(what, "CRASH") == 0) {
        volatile int* volatile nowhere = NULL;
        *nowhere = 1;
    }
    if (strcmp(what, "ABORT") == 0)
        abort();
    if (strcmp(what, "EXIT") == 0)
        _exit(3);
    if (strcmp(what, "HANG") == 0)
        for (;;)
            pause();
    if (strcmp(what, "GARBAGE") == 0) {
        /* A frame that claims to be a good reply but is cut short. */
        static const char junk[] = {3, 0, 0, 0, 'K', (char)0xFF, (char)0xFF};
        if (write(3, junk, sizeof junk) < 0)
            return;
    }
    if (strcmp(what, "FORGED") == 0) {
        /* A well-formed reply, but to a call that was never made (id 0). */
        static const char forged[] = {9, 0, 0, 0, 'K', 0, 0, 0, 0, 0, 0, 0, 0};
        if (write(3, forged, sizeof forged) < 0)
            return;
    }
    if (strcmp(what, "FORK") == 0) {
        const pid_t child = fork();
        if (child == 0)
            for (;;)
                pause();
        snprintf(code, TV_KEYGEN_BUFFER_SIZE, "%d", (int)child);
        return;
    }
    if (strcmp(what, "SLOW") == 0)
        usleep(900000);
    if (strcmp(what, "FILL") == 0) {
        memset(code, 'A', TV_KEYGEN_BUFFER_SIZE);
        return;
    }
    if (strcmp(what, "LENGTHS") == 0) {
        snprintf(code, TV_KEYGEN_BUFFER_SIZE, "%zu %zu %zu %zu", strlen(first), strlen(last),
                 company ? strlen(company) : 0, custom ? strlen(custom) : 0);
        return;
    }

    char line[4 * TV_KEYGEN_BUFFER_SIZE + 200];
    int n = snprintf(line, sizeof line, "%s|%s|%s|%d|%u-%u-%u-%u %u:%u:%u.%u", tag, first, last, (int)copies,
                     d.year, d.month, d.dayOfWeek, d.day, d.hour, d.minute, d.second, d.milliseconds);
    if (company)
        n += snprintf(line + n, sizeof line - (size_t)n, "|%s", company);
    if (custom)
        snprintf(line + n, sizeof line - (size_t)n, "|%s", custom);
    log_line(line);

#ifdef FAKE_KEYFILE
    const char* dir = getenv("TV_FAKE_KEYFILE_DIR");
    if (dir && keyFile) {
        char path[3 * TV_KEYGEN_BUFFER_SIZE + 20];
        if (starts_with(first, "MISSING")) {
            snprintf(path, sizeof path, "%s/never-written.key", dir);
            put(keyFile, path);
        } else {
            snprintf(path, sizeof path, "%s/%s_%s.key", dir, first, last);
            put(keyFile, path);
            FILE* f = fopen(keyFile, "w");
            if (f) {
                fprintf(f, "%s\n", line);
                fclose(f);
            }
        }
    }
    if (starts_with(first, "NOCODE") || starts_with(first, "MISSING"))
        return;
#else
    (void)keyFile;
    (void)starts_with;
#endif
    put(code, line);
}

/* Underscore names are not valid C identifiers to define portably; give the
 * functions ordinary names and the export names as assembler labels. */
#define FULL_ARGS                                                                                            \
    char *code, char *first, char *last, int32_t copies, TvSystemTime d, char *keyFile, char *company,       \
        char *custom
#define NOCUSTOM_ARGS                                                                                        \
    char *code, char *first, char *last, int32_t copies, TvSystemTime d, char *keyFile, char *company
#define SHORT_ARGS char *code, char *first, char *last, int32_t copies, TvSystemTime d

#ifdef FAKE_EXPORT_FULL_U
TV_KEYGEN_EXPORT void fake_full_u(FULL_ARGS) __asm__("_RegKeyGenerator1");
void fake_full_u(FULL_ARGS)
{
    behave("_RegKeyGenerator1", code, first, last, copies, d, keyFile, company, custom);
}
#endif
#ifdef FAKE_EXPORT_FULL
TV_KEYGEN_EXPORT void RegKeyGenerator1(FULL_ARGS)
{
    behave("RegKeyGenerator1", code, first, last, copies, d, keyFile, company, custom);
}
#endif
#ifdef FAKE_EXPORT_NOCUSTOM_U
TV_KEYGEN_EXPORT void fake_nocustom_u(NOCUSTOM_ARGS) __asm__("_RegKeyGenerator");
void fake_nocustom_u(NOCUSTOM_ARGS)
{
    behave("_RegKeyGenerator", code, first, last, copies, d, keyFile, company, NULL);
}
#endif
#ifdef FAKE_EXPORT_NOCUSTOM
TV_KEYGEN_EXPORT void RegKeyGenerator(NOCUSTOM_ARGS)
{
    behave("RegKeyGenerator", code, first, last, copies, d, keyFile, company, NULL);
}
#endif
#ifdef FAKE_EXPORT_SHORT_U
TV_KEYGEN_EXPORT void fake_short_u(SHORT_ARGS) __asm__("_KGen");
void fake_short_u(SHORT_ARGS)
{
    behave("_KGen", code, first, last, copies, d, NULL, NULL, NULL);
}
#endif
#ifdef FAKE_EXPORT_SHORT
TV_KEYGEN_EXPORT void KGen(SHORT_ARGS)
{
    behave("KGen", code, first, last, copies, d, NULL, NULL, NULL);
}
#endif

#ifdef FAKE_CRASH_ON_LOAD
/* Faults while the library is being loaded, before any call. */
__attribute__((constructor)) static void crash_on_load(void)
{
    abort();
}
#endif

/* Something exported in every variant, so that "no form" is a library that
 * loads but lacks the function. */
TV_KEYGEN_EXPORT int fake_keygen_variant(void)
{
    return 1;
}
