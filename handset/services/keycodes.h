// Handset key codes: the digits, '*' and '#' are their characters; the other keys are negative.
#pragma once

#include <cstdint>

// Gives each handset key one signed code, so a single event argument can carry either a character
// key or a function key. Zero is no key, and the function keys run from -1 to -18 with -9 left
// unassigned.
enum : int32_t {
    MH_KEY_INVALID = 0,
    MH_KEY_0 = '0',
    MH_KEY_1 = '1',
    MH_KEY_2 = '2',
    MH_KEY_3 = '3',
    MH_KEY_4 = '4',
    MH_KEY_5 = '5',
    MH_KEY_6 = '6',
    MH_KEY_7 = '7',
    MH_KEY_8 = '8',
    MH_KEY_9 = '9',
    MH_KEY_ASTERISK = '*',
    MH_KEY_POUND = '#',
    MH_KEY_UP = -1,
    MH_KEY_DOWN = -2,
    MH_KEY_LEFT = -3,
    MH_KEY_RIGHT = -4,
    MH_KEY_SELECT = -5,
    MH_KEY_SOFT1 = -6,
    MH_KEY_SOFT2 = -7,
    MH_KEY_SOFT3 = -8,
    MH_KEY_SEND = -10,
    MH_KEY_END = -11,
    MH_KEY_POWER = -12,
    MH_KEY_SIDE_UP = -13,
    MH_KEY_SIDE_DOWN = -14,
    MH_KEY_SIDE_SEL = -15,
    MH_KEY_CLEAR = -16,
    MH_KEY_FLIPDOWN = -17,
    MH_KEY_FLIPUP = -18,
};
