/* A display list and its vertices as the game's build would lay them out:
   compiled for the console's big-endian MIPS, so the object's data bytes are
   in the order a cartridge transfer brings them into RDRAM. */

struct command {
    unsigned int w0, w1;
};

struct vertex {
    short x, y, z;
    unsigned short flag;
    short s, t;
    unsigned char r, g, b, a;
};

struct fixture {
    struct command list[8];
    struct vertex vertices[2];
};

struct fixture reference_fixture = {
    {
        {0xFF10013Fu, 0x00100000u}, /* colour image: RGBA 16-bit, 320 wide, at 0x100000 */
        {0xFE000000u, 0x00200000u}, /* depth image at 0x200000 */
        {0xED000000u, 0x005003C0u}, /* scissor (0,0)-(320,240) */
        {0xEF300000u, 0x00000000u}, /* other mode: fill cycle */
        {0xF7000000u, 0xFFFEFFFEu}, /* fill colour */
        {0xF64FC3BCu, 0x00000000u}, /* fill rectangle (0,0)-(1276,956) */
        {0xE9000000u, 0x00000000u}, /* full sync */
        {0xB8000000u, 0x00000000u}, /* end of list */
    },
    {
        {-100, 200, -300, 0, 0x0400, -0x0400, 0x11, 0x22, 0x33, 0x44},
        {0x1234, -2, 7, 0xBEEF, 1, 2, 0xFF, 0x00, 0x80, 0x7F},
    },
};
