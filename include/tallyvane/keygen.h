/*
 * Tallyvane key generator interface.
 *
 * A key generator library is a shared library that exports ONE generating
 * function in one of three forms. Tallyvane passes a customer's data and reads
 * back the registration code and, if the library wrote one, the path of a key
 * file. The function runs in a separate helper process: a crash or a hang of
 * the library does not harm Tallyvane, it only makes the call fail.
 *
 * Forms, in the order Tallyvane prefers them when a library exports several:
 *
 *   RegKeyGenerator1  all eight arguments
 *   RegKeyGenerator   the first seven (no custom data)
 *   KGen              the first five (no key file, company, custom data)
 *
 * Each name may also be exported with a leading underscore ("_KGen"), the
 * spelling some Windows compilers produce; when both spellings of one form
 * are exported, the underscore one is called.
 *
 * Every text argument points to its own buffer of TV_KEYGEN_BUFFER_SIZE bytes.
 * Inputs are NUL-terminated 8-bit texts (Windows-1252), at most
 * TV_KEYGEN_BUFFER_SIZE - 1 bytes long. The code and key file buffers hold the
 * empty text at the call; write a NUL-terminated text into them (the code may
 * have several lines, separated by CR LF). Never write more than
 * TV_KEYGEN_BUFFER_SIZE bytes, the NUL included. The return value is ignored.
 */
#ifndef TALLYVANE_KEYGEN_H
#define TALLYVANE_KEYGEN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TV_KEYGEN_BUFFER_SIZE 1000

/* The order date, field for field as the Windows SYSTEMTIME structure;
 * passed by value (16 bytes). dayOfWeek counts from 0 for Sunday. */
typedef struct TvSystemTime
{
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
} TvSystemTime;

#ifdef __cplusplus
static_assert(sizeof(TvSystemTime) == 16, "TvSystemTime must be 16 bytes");
#else
_Static_assert(sizeof(TvSystemTime) == 16, "TvSystemTime must be 16 bytes");
#endif

/* Marks the generating function as exported when the library is built with
 * -fvisibility=hidden; harmless otherwise. */
#if defined(__GNUC__)
#define TV_KEYGEN_EXPORT __attribute__((visibility("default")))
#else
#define TV_KEYGEN_EXPORT
#endif

/* The full form. */
typedef void (*TvRegKeyGenerator1Func)(char* registrationCode, char* firstName, char* lastName,
                                       int32_t copies, TvSystemTime orderDate, char* keyFile, char* company,
                                       char* customData);
/* Without custom data. */
typedef void (*TvRegKeyGeneratorFunc)(char* registrationCode, char* firstName, char* lastName, int32_t copies,
                                      TvSystemTime orderDate, char* keyFile, char* company);
/* The short form. */
typedef void (*TvKGenFunc)(char* registrationCode, char* firstName, char* lastName, int32_t copies,
                           TvSystemTime orderDate);

/* Declarations of the three forms, so that the compiler checks the one your
 * library defines. Define exactly one of them (or several, knowing that only
 * the preferred one is called). */
TV_KEYGEN_EXPORT void RegKeyGenerator1(char* registrationCode, char* firstName, char* lastName,
                                       int32_t copies, TvSystemTime orderDate, char* keyFile, char* company,
                                       char* customData);
TV_KEYGEN_EXPORT void RegKeyGenerator(char* registrationCode, char* firstName, char* lastName, int32_t copies,
                                      TvSystemTime orderDate, char* keyFile, char* company);
TV_KEYGEN_EXPORT void KGen(char* registrationCode, char* firstName, char* lastName, int32_t copies,
                           TvSystemTime orderDate);

#ifdef __cplusplus
}
#endif

#endif /* TALLYVANE_KEYGEN_H */
