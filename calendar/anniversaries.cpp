// The built-in anniversary rows: "#mm/dd" (separator varies), a kind byte
// ('#' anniversary or event, ':' a note), then the listed text. Every '#'
// row's date carries the anniversary mark in day_marks; a ':' row carries no
// mark. The national holidays are not here: they come from the holiday rules.
#include "calendar/calendar.h"

const char* const anniversary_table[] = {
    "#01/01: HAPPY NEW YEAR ! ",
    "#01/01:１年の計は元旦にあり",
    "#02/03#節分 ",
    "#02/04#立春 ",
    "#02/07#北方領土の日 ",
    "#02/14#St. VALENTINE'S DAY",
    "#03/03#ひな祭り",
    "#03/14#ホワイトデー",
    "#07-07#七夕 ",
    "#08.15#終戦記念日",
    "#04/01#ｴｲﾌﾟﾘﾙ･ﾌｰﾙ",
    "#05/01#メーデー",
    "#06/04#虫歯予防デー",
    "#06/11#メートル法発布記念日",
    "#12/24#クリスマス・イヴ",
    "#12/25#メリー・クリスマス！",
    "#12/31#大晦日 ",
    nullptr,
};
