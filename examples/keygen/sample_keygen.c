/*
 * A sample key generator library for Tallyvane.
 *
 * It exports the full form, RegKeyGenerator1, and makes a code of the form
 * "SAMPLE-XXXX-XXXX-XXXX" from the customer's name, the number of copies, the
 * order date and the company. A real library would sign or encrypt these
 * data with a secret that only the author knows; the program that checks the
 * code does the same.
 *
 * Build:  cc -shared -fPIC -O2 -fvisibility=hidden -I<tallyvane>/include \
 *            -o libsample_keygen.so sample_keygen.c
 */
#include <tallyvane/keygen.h>

#include <stdio.h>
#include <string.h>

/* FNV-1a over a text, continuing from `hash`. */
static uint32_t mix_text(uint32_t hash, const char* text)
{
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

static uint32_t mix_number(uint32_t hash, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= 16777619u;
    }
    return hash;
}

TV_KEYGEN_EXPORT void RegKeyGenerator1(char* registrationCode, char* firstName, char* lastName,
                                       int32_t copies, TvSystemTime orderDate, char* keyFile, char* company,
                                       char* customData)
{
    (void)keyFile;    /* this sample writes no key file */
    (void)customData; /* nor does it use the custom data */

    uint32_t h = 2166136261u;
    h = mix_text(h, firstName);
    h = mix_text(h, " ");
    h = mix_text(h, lastName);
    h = mix_text(h, company);
    h = mix_number(h, (uint32_t)copies);
    h = mix_number(h, (uint32_t)orderDate.year * 10000u + orderDate.month * 100u + orderDate.day);
    const uint32_t g = mix_number(h, 0x5EEDu);

    /* The buffer holds TV_KEYGEN_BUFFER_SIZE bytes; snprintf never writes more. */
    snprintf(registrationCode, TV_KEYGEN_BUFFER_SIZE, "SAMPLE-%04X-%04X-%04X", (unsigned)(h >> 16),
             (unsigned)(h & 0xFFFFu), (unsigned)(g & 0xFFFFu));
}
