/* Mod code that calls every function the runtime exports to mods, each the
   way a mod's C would: arguments built here (strings in the mod's own data,
   words on its stack), results used in arithmetic, so a value in the wrong
   register or of the wrong width changes the answer. The test compares the
   answers with the same C built for the host. */
extern unsigned int vantor_get_config_u32(const char* option_id);
extern double vantor_get_config_double(const char* option_id);
extern char* vantor_get_config_string(const char* option_id);
extern void vantor_free_config_string(char* text);
extern void vantor_get_mod_version(unsigned int* major, unsigned int* minor, unsigned int* patch);
extern void vantor_change_save_file(const char* name);
extern char* vantor_get_save_file_path(void);
extern char* vantor_get_mod_folder_path(void);
extern char* vantor_get_mod_file_path(void);
extern int vantor_is_dependency_met(const char* mod_id);

extern int vantorhook_get_return_s32(void);
extern unsigned int vantorhook_get_return_u32(void);
extern void* vantorhook_get_return_ptr(void);
extern short vantorhook_get_return_s16(void);
extern unsigned short vantorhook_get_return_u16(void);
extern signed char vantorhook_get_return_s8(void);
extern unsigned char vantorhook_get_return_u8(void);
extern long long vantorhook_get_return_s64(void);
extern unsigned long long vantorhook_get_return_u64(void);
extern float vantorhook_get_return_float(void);
extern double vantorhook_get_return_double(void);

int call_config_u32(void) {
    return (int)vantor_get_config_u32("negative") * 1000 + (int)vantor_get_config_u32("choice") +
           (int)vantor_get_config_u32("positive") * 10;
}

double call_config_double(void) {
    return vantor_get_config_double("positive") * 4.0 + vantor_get_config_double("choice");
}

/* Length and a position-weighted sum of the string option's bytes. */
unsigned int call_config_string(void) {
    char* text = vantor_get_config_string("text16");
    unsigned int sum = 0;
    unsigned int n = 0;
    while (text[n] != 0) {
        sum += (unsigned char)text[n] * (n + 1);
        n += 1;
    }
    vantor_free_config_string(text);
    return n * 0x100000 + sum;
}

unsigned int call_mod_version(void) {
    unsigned int numbers[3] = {0, 0, 0};
    vantor_get_mod_version(&numbers[1], &numbers[2], &numbers[0]);
    return numbers[1] * 1000000 + numbers[2] * 1000 + numbers[0];
}

char* call_change_save_file(void) {
    vantor_change_save_file("extra");
    return vantor_get_save_file_path();
}

char* call_mod_folder_path(void) { return vantor_get_mod_folder_path(); }

char* call_mod_file_path(void) { return vantor_get_mod_file_path(); }

int call_dependency_met(void) {
    return vantor_is_dependency_met("friend") * 10 + vantor_is_dependency_met("stranger");
}

/* Each narrow reader's value, widened the way C widens it. */
unsigned int call_return_narrow(void) {
    unsigned int s32 = (unsigned int)vantorhook_get_return_s32();
    unsigned int ptr = (unsigned int)(unsigned long)vantorhook_get_return_ptr();
    unsigned int u32 = vantorhook_get_return_u32();
    int s16 = vantorhook_get_return_s16();
    int u16 = vantorhook_get_return_u16();
    int s8 = vantorhook_get_return_s8();
    int u8 = vantorhook_get_return_u8();
    return (s32 >> 28) + (ptr >> 24) * 3 + (u32 & 0xFF) * 5 + (unsigned int)(s16 * 7 + u16 * 11 + s8 * 13 + u8 * 17);
}

long long call_return_s64(void) { return vantorhook_get_return_s64() + 1; }

unsigned long long call_return_u64(void) { return vantorhook_get_return_u64() >> 4; }

float call_return_float(void) { return vantorhook_get_return_float() * 2.0f; }

double call_return_double(void) { return vantorhook_get_return_double() * 0.5; }
