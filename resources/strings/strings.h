#pragma once
/* The string table of the resource library: every text a user reads, by numeric id.
   Texts are UTF-8. A printf-style text is filled by the program with its own typed
   arguments only, never with user text as the format. */

#ifdef __cplusplus
extern "C" {
#endif

#define STASHFOLIO_RES_API __attribute__((visibility("default")))

/* The text of string id, or a null pointer when the table has no such string. The text lives
   as long as the library stays loaded. */
STASHFOLIO_RES_API const char* stashfolio_res_string(unsigned int id);

/* Number of strings in the table, and the id of the string at index (ascending ids);
   0 for an index outside the table. */
STASHFOLIO_RES_API unsigned int stashfolio_res_string_count(void);
STASHFOLIO_RES_API unsigned int stashfolio_res_string_id_at(unsigned int index);

#ifdef __cplusplus
}
#endif
