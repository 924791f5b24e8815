// Compares the program's holiday list (standard input, "yyyy-mm-dd name" in
// Shift-JIS) with the holidays of @holiday-jp/holiday_jp, found in the
// node_modules directory given as the first argument, for every day of the
// years the library covers within the second and third arguments. Names are
// compared where the library's wording can be matched to the law's.
"use strict";
const path = require("path");
const [modules, firstArg, lastArg] = process.argv.slice(2);
const library = require(path.join(path.resolve(modules), "@holiday-jp/holiday_jp")).holidays;
const first = Number(firstArg), last = Number(lastArg);

const ours = new Map();
const text = new TextDecoder("shift_jis").decode(require("fs").readFileSync(0));
for (const line of text.split("\n")) {
  if (line === "") continue;
  ours.set(line.slice(0, 10), line.slice(11));
}

const libraryYears = Object.keys(library).map((d) => Number(d.slice(0, 4)));
const from = Math.max(first, Math.min(...libraryYears));
const to = Math.min(last, Math.max(...libraryYears));
if (from > to) {
  console.error(`the library covers none of ${first} to ${last}`);
  process.exit(1);
}

// The law's name for the library's wording, or null where it names a kind of
// day that has no single name (the days of 2019 treated as holidays).
function lawName(name) {
  if (name.endsWith(" 振替休日")) return "振替休日";
  if (name === "休日") return "国民の休日";
  if (name === "休日（祝日扱い）") return null;
  return name.replace("（スポーツの日）", "");
}

let differences = 0, days = 0, holidays = 0;
for (let t = Date.UTC(from, 0, 1); t <= Date.UTC(to, 11, 31); t += 86400000) {
  const day = new Date(t).toISOString().slice(0, 10);
  const theirs = library[day] ? library[day].name : undefined;
  const mine = ours.get(day);
  ++days;
  if (theirs !== undefined) ++holidays;
  let wrong = (theirs === undefined) !== (mine === undefined);
  if (!wrong && theirs !== undefined) {
    const expected = lawName(theirs);
    // "大喪の礼" and "結婚の儀" are the ends of the law's longer names.
    wrong = expected !== null && !mine.endsWith(expected);
  }
  if (wrong && ++differences <= 50) {
    console.log(`${day}: program ${mine ?? "(none)"}, library ${theirs ?? "(none)"}`);
  }
}
console.log(`${from}-${to}: ${days} days, ${holidays} holidays in the library, ${differences} differences`);
process.exit(differences === 0 ? 0 : 1);
