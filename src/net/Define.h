/*
 * Collects the protocol's numeric constants in one struct, so they are used as Define::NAME and
 * need no object. Some groups are single-bit flags to be combined and tested with a mask, others
 * are plain numbers to be compared for equality, and the comments below say which where it is easy
 * to mix up. Values repeat between groups and sometimes within one, so a number has a meaning only
 * together with its group. The integer types differ too, which matters in comparisons and wherever
 * a constant's type sets a size.
 */
#pragma once

#include <cstdint>

namespace lumbera {

// Named constants of the game protocol family.
struct Define {
    // Frame markers.
    static constexpr int32_t BEGINFLAG = 1431655765; // 0x55555555
    // Both markers repeat one byte, so they read the same in either byte order.
    static constexpr int32_t ENDFLAG = 1717986918;   // 0x66666666
    // View and logon behaviour.
    static constexpr int32_t VIEW_MODE_ALL = 1;
    static constexpr int32_t VIEW_MODE_PART = 2;
    static constexpr int32_t BEHAVIOR_LOGON_NORMAL = 0;
    // A single bit, 1 << 12, while the normal behaviour is 0 and has no bit to test for.
    static constexpr int32_t BEHAVIOR_LOGON_IMMEDIATELY = 4096;
    // Lobby paging and faces.
    static constexpr int32_t PAGE_ROOM_COUNT = 6;
    static constexpr int32_t PAGE_TABLE_COUNT = 9;
    static constexpr int32_t FACE_CX = 48;
    static constexpr int32_t FACE_CY = 48;
    // Minimum input lengths.
    static constexpr int32_t LEN_LESS_ACCOUNTS = 3;
    static constexpr int32_t LEN_LESS_NICKNAME = 3;
    static constexpr int32_t LED_LESSPASSWORD = 6;
    // Capacities.
    static constexpr int32_t MAX_CHAIR = 100;
    static constexpr int32_t MAX_TABLE = 512;
    static constexpr int32_t MAX_COLUMN = 32;
    static constexpr int32_t MAX_ANDROID = 256;
    static constexpr int32_t MAX_PROPORTY = 128;
    static constexpr int32_t MAX_WHISPER_USER = 16;
    static constexpr int32_t MAX_KIND = 128;
    static constexpr int32_t MAX_SERVER = 1024;
    // Invalid markers.
    static constexpr int32_t INVALID_CHAIR = 65535;
    // Lies far above MAX_CHAIR and MAX_TABLE, so it cannot collide with an index below those
    // limits. It matches a 16-bit field of all ones only if that field is unsigned; a signed one
    // widens to -1.
    static constexpr int32_t INVALID_TABLE = 65535;
    // Zero, unlike the markers around it, so a zeroed user id already counts as invalid.
    static constexpr int32_t INVALID_USERID = 0;
    static constexpr int32_t INVALID_BYTE = 255;
    static constexpr uint32_t INVALID_WORD = 0xFFFF;
    // Needs an unsigned type, as the value exceeds int32_t. Compared with an int32_t of -1 it is
    // equal, because the -1 is converted to unsigned.
    static constexpr uint32_t INVALID_DWORD = 0xFFFFFFFF;
    // Revenue.
    static constexpr int64_t REVENUE_BENCHMARK = 1000;
    // 64 bits wide, so a product with it is too: 3,000,000 * 1000 = 3,000,000,000 would overflow
    // int32_t.
    static constexpr int64_t REVENUE_DENOMINATOR = 1000;
    // Game status.
    static constexpr int32_t GAME_STATUS_FREE = 0;
    static constexpr int32_t GAME_STATUS_PLAY = 100;
    static constexpr int32_t GAME_STATUS_WAIT = 200;
    // The same number as INVALID_BYTE, so a byte of 255 needs its context to be understood.
    static constexpr int32_t GAME_STATUS_ENDED = 255;
    // Chat.
    static constexpr int32_t LEN_USER_CHAT = 128;
    static constexpr int64_t TIME_USER_CHAT = 1;
    static constexpr int32_t TRUMPET_MAX_CHAR = 128;
    // Hash primes.
    static constexpr int64_t PRIME_TYPE = 11;
    static constexpr int64_t PRIME_KIND = 53;
    // With a prime bucket count, evenly spaced ids still spread out: multiples of 10 reach all 101
    // remainders here, but only 10 of them modulo 100.
    static constexpr int64_t PRIME_NODE = 101;
    static constexpr int64_t PRIME_PAGE = 53;
    static constexpr int64_t PRIME_SERVER = 1009;
    static constexpr int64_t PRIME_SERVER_USER = 503;
    static constexpr int64_t PRIME_ANDROID_USER = 503;
    static constexpr int64_t PRIME_PLATFORM_USER = 100003;
    // Field lengths.
    static constexpr int32_t LEN_MD5 = 33;
    static constexpr int32_t LEN_ACCOUNTS = 32;
    static constexpr int32_t LEN_PASS_PORT_ID = 19;
    static constexpr int32_t LEN_NICENAME = 32;
    // LEN_NICENAME is a separate constant with the same value; a new length has to be entered in
    // both.
    static constexpr int32_t LEN_NICKNAME = 32;
    static constexpr int32_t LEN_PASSWORD = 33;
    static constexpr int32_t LEN_GROUP_NAME = 64;
    static constexpr int32_t LEN_UNDER_WRITE = 32;
    // The Windows headers define a macro of this name. Included before this header, they turn the
    // declaration into 260 = 260, which does not compile.
    static constexpr int32_t MAX_PATH = 260;
    static constexpr int32_t LEN_QQ = 16;
    static constexpr int32_t LEN_EMAIL = 33;
    static constexpr int32_t LEN_USER_NOTE = 256;
    static constexpr int32_t LEN_SEAT_PHONE = 33;
    static constexpr int32_t LEN_MOBILE_PHONE = 12;
    // Differs from LEN_PASS_PORT_ID only in case, yet is a constant of its own: changing one
    // leaves the other at 19.
    static constexpr int32_t Len_PASS_PORT_ID = 19;
    static constexpr int32_t LEN_COMPELLATION = 16;
    static constexpr int32_t LEN_DWELLING_PLACE = 128;
    static constexpr int32_t LEN_QUESTION = 256;
    static constexpr int32_t LEN_ANSWER = 30;
    static constexpr int32_t LEN_LUCKY_RESULT = 10;
    static constexpr int32_t LEN_MACHINE_ID = 33;
    static constexpr int32_t LEN_NETWORK_ID = 13;
    static constexpr int32_t LEN_TYPE = 32;
    static constexpr int32_t LEN_KIND = 32;
    static constexpr int32_t LEN_NODE = 32;
    static constexpr int32_t LEN_PAGE = 32;
    static constexpr int32_t LEN_SERVER = 32;
    static constexpr int32_t LEN_PROCESS = 32;
    // Relations and gender.
    static constexpr int32_t CP_NORMAL = 0;
    static constexpr int32_t CP_ERIEND = 1;
    static constexpr int32_t CP_DETEST = 2;
    static constexpr int32_t GENDER_FRMALE = 0;
    // The other gender is 0, so a zeroed field reads as GENDER_FRMALE and not as unknown.
    static constexpr int32_t GENDER_MANKIND = 1;
    // Game and score genres.
    static constexpr int32_t GAME_GENRE_GOLD = 1;
    static constexpr int32_t GAME_GENRE_SCORE = 2;
    // Game genres are numbers, not flags: 3 is also GAME_GENRE_GOLD | GAME_GENRE_SCORE, so compare
    // them with ==.
    static constexpr int32_t GAME_GENRE_EDUCATE = 3;
    static constexpr int32_t GAME_GENREMATCH = 4;
    static constexpr int32_t SCORE_GENRE_NORMAL = 256;
    // Score genres use bits 8 and 9, clear of the game genres 1 to 4, so both fit in one integer:
    // 1 | 512 = 513.
    static constexpr int32_t SCORE_GENRE_POSITIVE = 512;
    // User status.
    static constexpr int32_t US_NULL = 0;
    static constexpr int32_t US_FREE = 1;
    static constexpr int32_t US_SIT = 2;
    static constexpr int32_t US_READY = 3;
    // Statuses are not a scale of activity: a test for >= US_SIT also accepts lookers-on and
    // offline users.
    static constexpr int32_t US_LOOKON = 4;
    static constexpr int32_t US_PLAYING = 5;
    static constexpr int32_t US_OFFLINE = 6;
    // Server rule flags.
    static constexpr int32_t SRL_LOOKON = 1;
    static constexpr int32_t SRL_OFFLINE = 2;
    static constexpr int32_t SRL_SAME_IP = 4;
    // Rules are single bits and can be combined: SRL_SAME_IP | SRL_ROOM_CHAT is 4 | 256 = 260.
    static constexpr int32_t SRL_ROOM_CHAT = 256;
    static constexpr int32_t SRL_GAME_CHAT = 512;
    static constexpr int32_t SRL_WISPER_CHAT = 1024;
    static constexpr int32_t SRL_HIDE_USER_INFO = 2048;
    // User data items.
    static constexpr int32_t UD_NULL = 0;
    static constexpr int32_t UD_IMAGE = 100;
    static constexpr int32_t UD_GAME_ID = 1;
    static constexpr int32_t UD_USER_ID = 2;
    static constexpr int32_t UD_NICKNAME = 3;
    static constexpr int32_t UD_GENDER = 10;
    static constexpr int32_t UD_GROUP_NAME = 11;
    // Belongs to the user data items despite its prefix: 12 follows UD_GROUP_NAME, while the user
    // statuses end at 6.
    static constexpr int32_t US_UNDER_WRITE = 12;
    static constexpr int32_t UD_TABLE = 20;
    static constexpr int32_t UD_CHAIR = 21;
    static constexpr int32_t UD_SCORE = 30;
    static constexpr int32_t UD_BANKER = 31;
    static constexpr int32_t UD_EXPERIENCE = 32;
    static constexpr int32_t UD_LOVELINESS = 33;
    static constexpr int32_t UD_WIN_COUNT = 34;
    static constexpr int32_t UD_LOSE_COUNT = 35;
    static constexpr int32_t UD_DRAW_COUNT = 36;
    static constexpr int32_t UD_FLEE_COUNT = 37;
    static constexpr int32_t UD_PLAY_COUNT = 38;
    static constexpr int32_t UD_WIN_RATE = 40;
    static constexpr int32_t UD_LOSE_RATE = 41;
    static constexpr int32_t UD_DRAW_RATE = 42;
    static constexpr int32_t UD_FLEE_RATE = 43;
    static constexpr int32_t UD_GAME_LEVEL = 44;
    static constexpr int32_t UD_NOTE_INFO = 50;
    static constexpr int32_t UD_LOOKON_USER = 51;
    static constexpr int32_t UD_FLAG = 101;
    static constexpr int32_t UD_STATUS = 102;
    // Database results.
    static constexpr int32_t DB_ERROR = -1;
    static constexpr int32_t DB_SUCCESS = 0;
    // Data-packet item types.
    static constexpr int32_t DTP_GR_TABLE_PASSWORD = 1;
    // Item types are numbered apart from the UD_ items: the nickname is 10 here and 3 there. This
    // one is uint16_t, so code that writes it by its own type emits 2 bytes, against 4 for the
    // int32_t entries.
    static constexpr uint16_t DTP_GR_NICK_NAME = 10;
    static constexpr uint16_t DTP_GR_GROUP_NAME = 11;
    static constexpr uint16_t DTP_GR_UNDER_WRITE = 12;
    static constexpr uint16_t DTP_GR_USER_QQ = 13;
    static constexpr uint16_t DTP_GP_MEMBER_INFO = 2;
    static constexpr int32_t DTP_GR_USER_NOTE = 20;
    static constexpr int32_t DTP_GR_CUSTOM_FACE = 21;
    // Issue areas.
    static constexpr int32_t PT_ISSUE_AREA_WEB = 1;
    static constexpr int32_t PT_ISSUE_AREA_GAME = 2;
    // Areas are bits: 1 | 4 = 5 stands for web and server together.
    static constexpr int32_t PT_ISSUE_AREA_SERVER = 4;
    // Properties.
    static constexpr int32_t PROPERTY_ID_TRUMPET = 19;
    static constexpr int32_t PROPERTY_ID_TYPHON = 20;
    // Score change reasons.
    static constexpr int32_t SCORE_REASON_WRITE = 0;
    static constexpr int32_t SCORE_REASON_INSURE = 1;
    static constexpr int32_t SCORE_REASON_PROPERTY = 2;
    static constexpr int32_t SCORE_REASON_MATCH_FEE = 3;
    static constexpr int32_t SCORE_REASON_MATCH_QUIT = 4;
    // Device types.
    static constexpr int32_t DEVICE_TYPE_ITOUCH = 32;
    static constexpr int32_t DEVICE_TYPE_IPHONE = 64;
    static constexpr int32_t DEVICE_TYPE_IPAD = 128;
    // Equal to DEVICE_TYPE_IPHONE, so the two cannot both be case labels in one switch.
    static constexpr int32_t DEVICE_TYPE_DEFAULT = 64;
    // Versions and kinds.
    static constexpr int32_t PRODUCT_VER = 6;
    static constexpr int32_t VERSION_PLAZA = 1;
    static constexpr int32_t LOGON_KIND_ID = 25;
    static constexpr int32_t MAX_CONTENT = 512;
    static constexpr int32_t SOCKET_VER = 68;
    // Ports.
    static constexpr uint32_t PORT_AUTO_SELECT = 0xFFFF;
    static constexpr int32_t PORT_TEMP = 6300;
    static constexpr int32_t PORT_LOGON = 8300;
    static constexpr int32_t PORT_CENTER = 8310;
    static constexpr int32_t PORT_8311 = 8311;
    static constexpr int32_t PORT_MANAGER = 8320;
    static constexpr int32_t LOGIN_PORT = 11000;
    // The same port as LOGIN_PORT, so the number alone does not tell the two apart.
    static constexpr int32_t BANK_PORT = 11000;
    static constexpr int32_t MISSION_PORT = 18226;
    static constexpr int32_t SPEAKER_PORT = 16049;
    static constexpr int32_t OFFSET_SERVER_PORT = 5000;
    // Flags of TCP_Info::cbDataKind.
    static constexpr int32_t DK_MAPPED = 1;
    // Kinds are bits that can be set together. Test them with &: a buffer both mapped and
    // compressed has 1 | 4 = 5, which is not equal to DK_MAPPED.
    static constexpr int32_t DK_ENCRYPT = 2;
    static constexpr int32_t DK_COMPRESS = 4;
    // Kernel commands.
    static constexpr int32_t MDM_KN_COMMAND = 0;
    static constexpr int32_t SUB_KN_DETECT_SOCKET = 1;
    static constexpr int32_t SUB_KN_VALIDATE_SOCKET = 2;
    // This series counts down from just below INVALID_WORD. The values need an unsigned 16-bit
    // field; in a signed one, 65534 reads as -2.
    static constexpr int32_t MDM_KN_COMMAND_LAJI = 65534;
    static constexpr int32_t MDM_KN_COMMAND_LAJI2 = 65533;
    static constexpr int32_t MDM_KN_COMMAND_LAJI3 = 65532;
    static constexpr int32_t MDM_KN_COMMAND_LAJI4 = 65531;
    static constexpr int32_t MDM_KN_COMMAND_LAJI5 = 65530;
    static constexpr int32_t MDM_KN_COMMAND_LAJI6 = 65529;
    // Timer ids.
    static constexpr int32_t IDI_CHECK_TIMER = 1034;
    static constexpr int32_t IDI_MONITOR_REF_TIMER = 1040;
    static constexpr int32_t IDI_FLUSHPROGRESS = 1041;
    // Screen sizes.
    static constexpr int32_t INITIAL_WIDTH = 1288;
    static constexpr int32_t INITIAL_HIGH = 762;
    static constexpr int32_t PHONE_RES_WIDTH = 960;
    static constexpr int32_t PHONE_RES_HIGH = 640;
    static constexpr int32_t CLIENT_INITIAL_WIDTH = 1288;
    static constexpr int32_t CLIENT_INITIAL_HIGH = 762;

    // Unscoped, so the names are reached directly as Define::ServiceStatus_... and convert to
    // int32_t without a cast. A zeroed status is ServiceStatus_Unknow.
    enum enServiceStatus : int32_t {
        ServiceStatus_Unknow = 0,
        ServiceStatus_Entering = 1,
        ServiceStatus_Validate = 2,
        ServiceStatus_RecvInfo = 3,
        ServiceStatus_ServiceIng = 4,
        ServiceStatus_NetworkDown = 5,
    };
};

} // namespace lumbera
