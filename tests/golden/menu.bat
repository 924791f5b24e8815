# Fixture for the golden screens: titles in Japanese, Greek, Cyrillic and box drawing.
REM TITLE=ゴールデン画面 ΑΒΓ
REM KC=12
REM W=0
:0 日付を表示する
:1 ΕΛΛΗΝΙΚΑ και кириллица
REM 24
:2 オプション付きの項目
REM ?=検索する言葉：
:3 罫線 ─│┌┐ の表示
:A 半角ｶﾀｶﾅ
:B 全角ＡＢＣ
:Z 最後の項目
:_SLEEP 5
