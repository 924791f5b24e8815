// The built-in anniversary rows: "#mm/dd" (separator varies), a kind byte
// ('*' holiday, '#' anniversary, ':' note, '.' birthday), then the listed text.
// Every '*' row's date carries the holiday mark, every '#' row's the anniversary
// mark and every '.' row's the note mark in day_marks.
#include "calendar/calendar.h"

const char* const anniversary_table[] = {
    "#01/01* HAPPY NEW YEAR ! ",
    "#01/01:１年の計は元旦にあり",
    "#01/15*成人の日",
    "#02/03#節分 ",
    "#02/04#立春 ",
    "#02/07#北方領土の日 ",
    "#02/11*憲法記念日",
    "#02/14#St. VALENTAIN DAY",
    "#03/03#ひな祭り",
    "#03/14#ホワイトデー",
    "#07-07#七夕 ",
    "#08.15#終戦記念日",
    "#04/01#ｴｲﾌﾟﾘﾙ･ﾌｰﾙ",
    "#04/29*国民の休日  天皇誕生日(旧)",
    "#05/01#メーデー",
    "#05/03*憲法記念日",
    "#05/04*休み",
    "#05/05*子供の日",
    "#06/04#虫歯予防デー",
    "#06/11#メートル法発布記念日",
    "#09/15*敬老の日",
    "#09/23*春分の日",
    "#10/10*体育の日",
    "#11/03*文化の日",
    "#11/23*勤労感謝の日",
    "#12/23*天皇誕生日",
    "#12/24#クリスマス・イヴ",
    "#12/25#メリー・クリスマス！",
    "#12/31#大晦日 ",
    // Personal dates, named by relation only.
    "#01/29.弟の誕生日",
    "#03/21.父の誕生日",
    "#05/18.母の誕生日",
    "#08/08.兄の誕生日",
    "#09/09#祖父の誕生日",
    "#10/27.姉の誕生日",
    nullptr,
};
