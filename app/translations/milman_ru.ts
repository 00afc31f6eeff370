<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: milman [OPTION]... [FILE]
Show one respondent&apos;s results of V. E. Milman&apos;s motivational-structure
questionnaire: the general-life and work/study profiles, the emotional
scores and the record&apos;s text. FILE is a results record (*.Result) to open
at start.

      --group=DIR  also open the group window on the records in DIR and
                   its sub-folders
      --help       display this help and exit
      --version    output version information and exit
      --           end the options (for a file name that starts with &apos;-&apos;)

The program speaks the system&apos;s language (LANGUAGE, LC_ALL, LC_MESSAGES,
LANG): Russian, otherwise English. The questionnaire&apos;s charts and report
pages are in Russian in every language.

Exit status: 0 when the window is closed, 1 without a display, 2 for wrong
arguments.

The reports of many records at once, without a window: milman-report.
</source>
        <translation>Использование: milman [ПАРАМЕТР]... [ФАЙЛ]
Показывает результаты одного респондента по опроснику мотивационной структуры
личности В. Э. Мильмана: профили общежитейской и рабоче-учебной сфер,
эмоциональные показатели и текст записи. ФАЙЛ — запись результатов
(*.Result), которая открывается при запуске.

      --group=ПАПКА  открыть также окно группы с записями из ПАПКИ и её
                     подпапок
      --help         показать эту справку и выйти
      --version      показать сведения о версии и выйти
      --             конец параметров (для имени файла, начинающегося с «-»)

Программа говорит на языке системы (LANGUAGE, LC_ALL, LC_MESSAGES, LANG):
по-русски, иначе по-английски. Графики опросника и страницы отчёта — на русском
при любом языке.

Код завершения: 0, когда окно закрыто; 1 без экрана; 2 при неверных
аргументах.

Отчёты по многим записям сразу, без окна: milman-report.
</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>неизвестный параметр «%1»</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; requires an argument</source>
        <translation>параметру «%1» нужно значение</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; doesn&apos;t allow an argument</source>
        <translation>параметр «%1» не принимает значения</translation>
    </message>
    <message>
        <source>takes one results file, not %1</source>
        <translation>открывает один файл результатов, а задано %1</translation>
    </message>
    <message>
        <source>Try &apos;milman --help&apos; for more information.</source>
        <translation>Подробнее: «milman --help».</translation>
    </message>
</context>
<context>
    <name>app::Application</name>
    <message>
        <source>milman: cannot open the display: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)</source>
        <translation>milman: нет доступа к экрану: графический сеанс не найден (DISPLAY и WAYLAND_DISPLAY не заданы)</translation>
    </message>
</context>
<context>
    <name>app::TFiguresWindow</name>
    <message>
        <source>Figures</source>
        <translation>Показатели</translation>
    </message>
    <message>
        <source>Reference group note</source>
        <translation>Примечание о группе сравнения</translation>
    </message>
    <message>
        <source>Files of the reference group not read</source>
        <translation>Непрочитанные файлы группы сравнения</translation>
    </message>
    <message>
        <source>Figures of the general life sphere</source>
        <translation>Показатели общежитейской сферы</translation>
    </message>
    <message>
        <source>Figures of the work/study sphere</source>
        <translation>Показатели рабочей (учебной) сферы</translation>
    </message>
    <message>
        <source>General life</source>
        <translation>Общежитейская сфера</translation>
    </message>
    <message>
        <source>Work/study</source>
        <translation>Рабочая (учебная) сфера</translation>
    </message>
    <message>
        <source>The general life sphere: real and ideal profiles</source>
        <translation>Общежитейская сфера: профили реала и идеала</translation>
    </message>
    <message>
        <source>The work/study sphere: real and ideal profiles</source>
        <translation>Рабочая (учебная) сфера: профили реала и идеала</translation>
    </message>
    <message>
        <source>%1: real − ideal</source>
        <translation>%1: реал − идеал</translation>
    </message>
    <message>
        <source>The real score less the ideal score of scale %1</source>
        <translation>Балл реала минус балл идеала по шкале %1</translation>
    </message>
    <message>
        <source>d</source>
        <translation>d</translation>
    </message>
    <message>
        <source>Cronbach and Gleser&apos;s distance between the real and the ideal profile: √Σ(real − ideal)²</source>
        <translation>Расстояние Кронбаха и Глезер между профилями реала и идеала: √Σ(реал − идеал)²</translation>
    </message>
    <message>
        <source>level</source>
        <translation>уровень</translation>
    </message>
    <message>
        <source>The part of d² due to the means: k (M real − M ideal)², k = 7</source>
        <translation>Часть d², вызванная средними: k (M реал − M идеал)², k = 7</translation>
    </message>
    <message>
        <source>spread</source>
        <translation>разброс</translation>
    </message>
    <message>
        <source>The part of d² due to the spreads: k (S real − S ideal)², S with divisor k</source>
        <translation>Часть d², вызванная разбросами: k (S реал − S идеал)², S с делителем k</translation>
    </message>
    <message>
        <source>shape</source>
        <translation>форма</translation>
    </message>
    <message>
        <source>The part of d² due to the shapes: 2k S ideal S real (1 − r)</source>
        <translation>Часть d², вызванная формой: 2k S идеал S реал (1 − r)</translation>
    </message>
    <message>
        <source>r</source>
        <translation>r</translation>
    </message>
    <message>
        <source>Pearson&apos;s r of the seven ideal and real scores; — when either profile is flat</source>
        <translation>r Пирсона семи баллов идеала и реала; — если один из профилей плоский</translation>
    </message>
    <message>
        <source>Standing in the reference group</source>
        <translation>Положение в группе сравнения</translation>
    </message>
    <message>
        <source>value</source>
        <translation>балл</translation>
    </message>
    <message>
        <source>The respondent&apos;s score</source>
        <translation>Балл респондента</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>(value − the group&apos;s mean) / the group&apos;s sd</source>
        <translation>(балл − среднее группы) / стандартное отклонение группы</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Linear T: 50 + 10 z</source>
        <translation>Линейный T: 50 + 10 z</translation>
    </message>
    <message>
        <source>PR</source>
        <translation>PR</translation>
    </message>
    <message>
        <source>Percentile rank: 100 (below + equal / 2) / n</source>
        <translation>Процентильный ранг: 100 (ниже + равных / 2) / n</translation>
    </message>
    <message>
        <source>sten</source>
        <translation>стен</translation>
    </message>
    <message>
        <source>min(10, max(1, ⌊2 z + 6⌋))</source>
        <translation>min(10, max(1, ⌊2 z + 6⌋))</translation>
    </message>
    <message>
        <source>Figures: %1</source>
        <translation>Показатели: %1</translation>
    </message>
    <message>
        <source>Files of the reference group not read: %1</source>
        <translation>Непрочитанные файлы группы сравнения: %1</translation>
    </message>
    <message>
        <source>No reference group is chosen</source>
        <translation>Группа сравнения не выбрана</translation>
    </message>
    <message>
        <source>Reading the reference group %1…</source>
        <translation>Чтение группы сравнения %1…</translation>
    </message>
    <message>
        <source>local group: %1, n = %2 — not norms</source>
        <translation>локальная группа: %1, n = %2 — не нормы</translation>
    </message>
    <message>
        <source>, a small group</source>
        <translation>, малая группа</translation>
    </message>
</context>
<context>
    <name>app::TForm1</name>
    <message>
        <source>Saved into %1</source>
        <translation>Сохранено в %1</translation>
    </message>
    <message>
        <source>Wrote %1</source>
        <translation>Записан файл %1</translation>
    </message>
    <message>
        <source>Save anyway</source>
        <translation>Всё равно сохранить</translation>
    </message>
    <message>
        <source>Open a results file (Ctrl+O) or the Sample</source>
        <translation>Откройте файл результатов (Ctrl+O) или пример</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Пример</translation>
    </message>
    <message>
        <source>Group…</source>
        <translation>Группа…</translation>
    </message>
    <message>
        <source>Open a group: the folder of its records</source>
        <translation>Открыть группу: папка с её записями</translation>
    </message>
    <message>
        <source>Line %1 of the text holds characters that Windows-1251 cannot hold: %2. The report would show them as &quot;?&quot;.</source>
        <translation>В строке %1 текста есть символы, которых нет в кодировке Windows-1251: %2. В отчёте они будут заменены на «?».</translation>
    </message>
    <message>
        <source>%1 = %2 (line %3)</source>
        <translation>%1 = %2 (строка %3)</translation>
    </message>
    <message>
        <source>Scores outside the charts&apos; range %1–%2 cannot be shown as they are: %3.</source>
        <translation>Баллы вне диапазона графиков %1–%2 нельзя показать как есть: %3.</translation>
    </message>
    <message>
        <source>New record…</source>
        <translation>Новая запись…</translation>
    </message>
    <message>
        <source>Figures…</source>
        <translation>Показатели…</translation>
    </message>
    <message>
        <source>Reference group</source>
        <translation>Группа сравнения</translation>
    </message>
    <message>
        <source>Folder…</source>
        <translation>Папка…</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>Reference group: the folder of its records</source>
        <translation>Группа сравнения: папка её записей</translation>
    </message>
    <message>
        <source>Reference group %1 cleared; its records stay in %2</source>
        <translation>Группа сравнения %1 сброшена; её записи остаются в %2</translation>
    </message>
    <message>
        <source>Reading the reference group %1 from %2…</source>
        <translation>Чтение группы сравнения %1 из %2…</translation>
    </message>
    <message>
        <source>Reference group %1, n = %2, from %3</source>
        <translation>Группа сравнения %1, n = %2, из %3</translation>
    </message>
    <message>
        <source>Reference group %1, n = %2, from %3; files not read: %4 (see Figures…)</source>
        <translation>Группа сравнения %1, n = %2, из %3; не прочитано файлов: %4 (см. «Показатели…»)</translation>
    </message>
    <message>
        <source>Record text</source>
        <translation>Текст записи</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Обычный размер</translation>
    </message>
</context>
<context>
    <name>app::TNewRecordDialog</name>
    <message>
        <source>New record</source>
        <translation>Новая запись</translation>
    </message>
    <message>
        <source>Save anyway</source>
        <translation>Всё равно сохранить</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Folder for the new record</source>
        <translation>Папка для новой записи</translation>
    </message>
    <message>
        <source>Scores</source>
        <translation>Баллы</translation>
    </message>
    <message>
        <source>&amp;Code:</source>
        <translation>&amp;Код:</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Код</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Имя:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>&amp;Tested:</source>
        <translation>Дата &amp;теста:</translation>
    </message>
    <message>
        <source>Test date and time</source>
        <translation>Дата и время теста</translation>
    </message>
    <message>
        <source>general life, ideal</source>
        <translation>общежитейская сфера, идеал</translation>
    </message>
    <message>
        <source>general life, real</source>
        <translation>общежитейская сфера, реальность</translation>
    </message>
    <message>
        <source>work or study, ideal</source>
        <translation>рабочая сфера, идеал</translation>
    </message>
    <message>
        <source>work or study, real</source>
        <translation>рабочая сфера, реальность</translation>
    </message>
    <message>
        <source>Emotional:</source>
        <translation>Эмоциональные:</translation>
    </message>
    <message>
        <source>Emotional score %1</source>
        <translation>Эмоциональный балл %1</translation>
    </message>
    <message>
        <source>&amp;Enter the scores twice</source>
        <translation>&amp;Вводить баллы дважды</translation>
    </message>
    <message>
        <source>The scores are typed a second time, and every score must agree with an earlier entry before the record is saved</source>
        <translation>Баллы вводятся второй раз, и каждый балл должен совпасть с прежним вводом, прежде чем запись сохранится</translation>
    </message>
    <message>
        <source>Folder of the record</source>
        <translation>Папка записи</translation>
    </message>
    <message>
        <source>&amp;Folder:</source>
        <translation>&amp;Папка:</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Выбрать…</translation>
    </message>
    <message>
        <source>Choose the folder</source>
        <translation>Выбрать папку</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a whole number</source>
        <translation>%1: «%2» — не целое число</translation>
    </message>
    <message>
        <source>%1: %2 does not fit its field (%3 to %4)</source>
        <translation>%1: %2 не помещается в поле (от %3 до %4)</translation>
    </message>
    <message>
        <source>Differs from the earlier entry: type it again</source>
        <translation>Не совпадает с прежним вводом: введите ещё раз</translation>
    </message>
    <message>
        <source>Outside the charts&apos; range %1–%2</source>
        <translation>Вне диапазона графиков %1–%2</translation>
    </message>
    <message>
        <source>Second entry: type the scores again to check them.</source>
        <translation>Второй ввод: введите баллы ещё раз для проверки.</translation>
    </message>
    <message>
        <source>Differs from the earlier entry: %1</source>
        <translation>Не совпадает с прежним вводом: %1</translation>
    </message>
    <message>
        <source>Outside the charts&apos; range %1–%2 (saved after a question): %3</source>
        <translation>Вне диапазона графиков %1–%2 (сохраняется после вопроса): %3</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Scores outside the charts&apos; range %1–%2: %3. The charts cannot show them as they are. Save the record anyway?</source>
        <translation>Баллы вне диапазона графиков %1–%2: %3. Графики не могут показать их как есть. Всё равно сохранить запись?</translation>
    </message>
    <message>
        <source>Choose the folder the record goes into.</source>
        <translation>Выберите папку для записи.</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it with the new record?</source>
        <translation>Файл %1 уже существует. Заменить его новой записью?</translation>
    </message>
    <message>
        <source>Scores not typed yet: %1.</source>
        <translation>Не введено баллов: %1.</translation>
    </message>
    <message>
        <source>Scores refused: %1. Correct them first.</source>
        <translation>Отклонено баллов: %1. Сначала исправьте их.</translation>
    </message>
    <message>
        <source>Scores that differ from the earlier entry: %1. Type them again: a value stands once two entries agree.</source>
        <translation>Баллов, не совпавших с прежним вводом: %1. Введите их ещё раз: значение принимается, когда два ввода совпадут.</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Не сохранять</translation>
    </message>
    <message>
        <source>The scores typed are not saved. Discard them?</source>
        <translation>Введённые баллы не сохранены. Закрыть форму без сохранения?</translation>
    </message>
</context>
<context>
    <name>app::TPrintCommands</name>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Печать…</translation>
    </message>
    <message>
        <source>PDF…</source>
        <translation>PDF…</translation>
    </message>
    <message>
        <source>the printer cannot start</source>
        <translation>принтер не удаётся запустить</translation>
    </message>
</context>
<context>
    <name>group::NotRead</name>
    <message>
        <source>not a results record: the file has %1 lines, a results record has %2</source>
        <translation>не запись результатов: строк в файле — %1, а в записи результатов их %2</translation>
    </message>
    <message>
        <source>not a results record: the file has more than %1 bytes</source>
        <translation>не запись результатов: в файле больше %1 байт</translation>
    </message>
    <message>
        <source>not a results record: not a text file (byte %1 at offset %2)</source>
        <translation>не запись результатов: файл не текстовый (байт %1 по смещению %2)</translation>
    </message>
    <message>
        <source>not a results record: the file is UTF-8 text; results records are Windows-1251</source>
        <translation>не запись результатов: текст файла в кодировке UTF-8, а записи результатов — в Windows-1251</translation>
    </message>
    <message>
        <source>not a results record: text after the %1 lines of a results record (line %2)</source>
        <translation>не запись результатов: текст после %1 строк записи результатов (строка %2)</translation>
    </message>
    <message>
        <source>cannot be opened: %1</source>
        <translation>не открывается: %1</translation>
    </message>
    <message>
        <source>line %1, columns %2–%3: &apos;%4&apos; is not a valid integer value</source>
        <translation>строка %1, столбцы %2–%3: «%4» — не целое число</translation>
    </message>
    <message>
        <source>line %1, columns %2–%3: &apos;%4&apos; is wider than its field (columns %5–%6)</source>
        <translation>строка %1, столбцы %2–%3: «%4» шире своего поля (столбцы %5–%6)</translation>
    </message>
    <message>
        <source>identification line &quot;%1&quot; is not &quot;Код: …  Имя: …  Дата ПФО: …&quot;</source>
        <translation>строка идентификации «%1» не имеет вида «Код: …  Имя: …  Дата ПФО: …»</translation>
    </message>
    <message>
        <source>test date &quot;%1&quot; is not in the form DD.MM.YYYY hh:mm:ss</source>
        <translation>дата теста «%1» не в виде ДД.ММ.ГГГГ чч:мм:сс</translation>
    </message>
</context>
<context>
    <name>group::TGroupTableModel</name>
    <message>
        <source>Code</source>
        <translation>Код</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Tested</source>
        <translation>Дата обследования</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
</context>
<context>
    <name>group::TGroupWindow</name>
    <message>
        <source>Set groups A and B first: each needs at least one record</source>
        <translation>Сначала задайте группы A и B: в каждой должна быть хотя бы одна запись</translation>
    </message>
    <message>
        <source>%1 is in both groups A and B: a record can be in one of them only</source>
        <translation>%1 входит в обе группы, A и B: запись может быть только в одной из них</translation>
    </message>
    <message>
        <source>No rows are shown: there is nothing to export</source>
        <translation>Не показано ни одной строки: экспортировать нечего</translation>
    </message>
    <message>
        <source>Group A or B has no records: there is no page to write</source>
        <translation>В группе A или B нет записей: страницу записать нельзя</translation>
    </message>
    <message>
        <source>The retest paired no records by code: there is no page to write</source>
        <translation>Повторное обследование не дало ни одной пары по коду: страницу записать нельзя</translation>
    </message>
    <message>
        <source>No rows are shown: there is no page to write</source>
        <translation>Не показано ни одной строки: страницу записать нельзя</translation>
    </message>
    <message>
        <source>A: %1 records, B: %2 records</source>
        <translation>A: записей — %1, B: записей — %2</translation>
    </message>
    <message>
        <source>Retest with %1: %2 pairs by code, %3 records unpaired, %4 codes duplicated</source>
        <translation>Повторное обследование (%1): пар по коду — %2, записей без пары — %3, повторяющихся кодов — %4</translation>
    </message>
    <message>
        <source>Wrote %1</source>
        <translation>Записан файл %1</translation>
    </message>
    <message>
        <source>Group: %1 — n = %2</source>
        <translation>Группа: %1 — n = %2</translation>
    </message>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>Excel workbook (*.xlsx)</source>
        <translation>Книга Excel (*.xlsx)</translation>
    </message>
    <message>
        <source>SPSS data file (*.sav)</source>
        <translation>Файл данных SPSS (*.sav)</translation>
    </message>
    <message>
        <source>Export the rows shown</source>
        <translation>Экспорт показанных строк</translation>
    </message>
    <message>
        <source>Write the page as PDF</source>
        <translation>Сохранить страницу в PDF</translation>
    </message>
    <message>
        <source>Retest: the folder of the second session</source>
        <translation>Повторное обследование: папка второго обследования</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Группа</translation>
    </message>
    <message>
        <source>Open a group: the folder of its records</source>
        <translation>Открыть группу: папка с её записями</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
    <message>
        <source>Filter by code, name or file</source>
        <translation>Фильтр по коду, имени или файлу</translation>
    </message>
    <message>
        <source>Tested from</source>
        <translation>Дата обследования с</translation>
    </message>
    <message>
        <source> to </source>
        <translation> по </translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>Показатели</translation>
    </message>
    <message>
        <source>Not read</source>
        <translation>Не прочитаны</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Not read (%1)</source>
        <translation>Не прочитаны (%1)</translation>
    </message>
    <message>
        <source>Reading cancelled: %1 of %2 records tried</source>
        <translation>Чтение прервано: просмотрено записей — %1 из %2</translation>
    </message>
    <message>
        <source>Group: %1 — reading %2 of %3</source>
        <translation>Группа: %1 — чтение %2 из %3</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>&amp;Folder…</source>
        <translation>&amp;Папка…</translation>
    </message>
    <message>
        <source>Set as &amp;A</source>
        <translation>&amp;Сделать группой A</translation>
    </message>
    <message>
        <source>Set as &amp;B</source>
        <translation>Сделать &amp;группой B</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>С&amp;равнить</translation>
    </message>
    <message>
        <source>&amp;Retest…</source>
        <translation>П&amp;овторное…</translation>
    </message>
    <message>
        <source>&amp;Group figures</source>
        <translation>&amp;Показатели группы</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Экспорт…</translation>
    </message>
    <message>
        <source>&amp;PDF…</source>
        <translation>PDF-&amp;файл…</translation>
    </message>
    <message>
        <source>&amp;Without names</source>
        <translation>&amp;Без имён</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Analysis</source>
        <translation>&amp;Анализ</translation>
    </message>
    <message>
        <source>&amp;Use as reference group</source>
        <translation>&amp;Использовать как группу сравнения</translation>
    </message>
    <message>
        <source>The rows shown become the main window&apos;s reference group for Figures… and the page</source>
        <translation>Показанные строки становятся группой сравнения главного окна для «Показатели…» и страницы отчёта</translation>
    </message>
    <message>
        <source>Reference group %1, n = %2</source>
        <translation>Группа сравнения %1, n = %2</translation>
    </message>
    <message>
        <source>Tested to</source>
        <translation>Дата обследования по</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Записи</translation>
    </message>
    <message>
        <source>Figures of the group</source>
        <translation>Показатели группы</translation>
    </message>
    <message>
        <source>Files not read</source>
        <translation>Не прочитанные файлы</translation>
    </message>
    <message>
        <source>Reading the folder</source>
        <translation>Чтение папки</translation>
    </message>
    <message>
        <source>Exports leave out names and file paths, history windows the name: the code stays</source>
        <translation>Экспорт без имён и путей к файлам, окна истории без имени: остаётся только код</translation>
    </message>
    <message>
        <source>&amp;History…</source>
        <translation>Ис&amp;тория…</translation>
    </message>
    <message>
        <source>The sessions of the current row&apos;s respondent: every record of the code among the rows shown, by test date</source>
        <translation>Обследования респондента текущей строки: все записи с этим кодом среди показанных строк, по дате обследования</translation>
    </message>
    <message>
        <source>The current row&apos;s code is not on two or more of the rows shown: there is no history to show</source>
        <translation>Код текущей строки есть меньше чем в двух показанных строках: истории нет</translation>
    </message>
    <message>
        <source>Groups A (%1 records) and B (%2 records) compared</source>
        <translation>Группы A (записей — %1) и B (записей — %2) сравнены</translation>
    </message>
    <message>
        <source>Two sessions compared: %1 pairs by code</source>
        <translation>Две сессии сравнены: пар по коду — %1</translation>
    </message>
    <message>
        <source>left out of the retest: the record has no code</source>
        <translation>не вошла в повторное обследование: у записи нет кода</translation>
    </message>
    <message>
        <source>left out of the retest: code %1 is not in %2</source>
        <translation>не вошла в повторное обследование: кода %1 нет в «%2»</translation>
    </message>
    <message>
        <source>left out of the retest: code %1 is on %2 records of %3</source>
        <translation>не вошла в повторное обследование: код %1 есть в %2 записях «%3»</translation>
    </message>
    <message>
        <source>Folder for the tables:</source>
        <translation>Папка для таблиц:</translation>
    </message>
    <message>
        <source>Folder for the tables</source>
        <translation>Папка для таблиц</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Обзор…</translation>
    </message>
    <message>
        <source>CSV tables</source>
        <translation>Таблицы CSV</translation>
    </message>
    <message>
        <source>Excel workbooks</source>
        <translation>Книги Excel</translation>
    </message>
    <message>
        <source>SPSS data files</source>
        <translation>Файлы данных SPSS</translation>
    </message>
    <message>
        <source>Group A:</source>
        <translation>Группа A:</translation>
    </message>
    <message>
        <source>Group B:</source>
        <translation>Группа B:</translation>
    </message>
    <message>
        <source>Label of group A</source>
        <translation>Название группы A</translation>
    </message>
    <message>
        <source>Label of group B</source>
        <translation>Название группы B</translation>
    </message>
    <message>
        <source>Session 1:</source>
        <translation>Сессия 1:</translation>
    </message>
    <message>
        <source>Session 2:</source>
        <translation>Сессия 2:</translation>
    </message>
    <message>
        <source>Label of session 1</source>
        <translation>Название сессии 1</translation>
    </message>
    <message>
        <source>Label of session 2</source>
        <translation>Название сессии 2</translation>
    </message>
    <message>
        <source>Compare: %1 (n = %2) and %3 (n = %4)</source>
        <translation>Сравнение: %1 (n = %2) и %3 (n = %4)</translation>
    </message>
    <message>
        <source>Retest: %1 and %2 — %3 pairs</source>
        <translation>Повторное обследование: %1 и %2 — пар: %3</translation>
    </message>
    <message>
        <source>Group %1: %2, %3 records</source>
        <translation>Группа %1: %2, записей — %3</translation>
    </message>
    <message>
        <source>%1 records are in both A and B: Compare refuses groups that share records</source>
        <translation>Записей в обеих группах, A и B: %1. Сравнение невозможно, пока у групп есть общие записи</translation>
    </message>
    <message>
        <source>%1 and %2 more records are in both groups A and B: a record can be in one of them only</source>
        <translation>%1 и ещё записей — %2 входят в обе группы, A и B: запись может быть только в одной из них</translation>
    </message>
    <message>
        <source>⚠ %1 records are in both A and B</source>
        <translation>⚠ записей в обеих группах, A и B: %1</translation>
    </message>
    <message>
        <source>Wrote the tables into %1</source>
        <translation>Таблицы записаны в %1</translation>
    </message>
    <message>
        <source>Export the comparison</source>
        <translation>Экспорт сравнения</translation>
    </message>
    <message>
        <source>Export the retest</source>
        <translation>Экспорт повторного обследования</translation>
    </message>
    <message>
        <source>SPSS files are written only by the Linux build</source>
        <translation>Файлы SPSS пишет только версия для Linux</translation>
    </message>
    <message>
        <source>Linux build only</source>
        <translation>только в версии для Linux</translation>
    </message>
</context>
<context>
    <name>group::THistoryWindow</name>
    <message>
        <source>History — %1</source>
        <translation>История — %1</translation>
    </message>
    <message>
        <source>Red: ideal, blue: real. Along the bottom: the sessions&apos; test dates.</source>
        <translation>Красный: идеальное, синий: реальное. Внизу — даты обследований.</translation>
    </message>
    <message>
        <source>Change of each score from the first session to the last</source>
        <translation>Изменение каждого показателя от первого обследования к последнему</translation>
    </message>
    <message>
        <source>&amp;Reliability…</source>
        <translation>&amp;Надёжность…</translation>
    </message>
    <message>
        <source>Each score&apos;s SD and r_xx for the reliable change index</source>
        <translation>SD и r_xx каждого показателя для индекса надёжного изменения</translation>
    </message>
    <message>
        <source>&amp;PDF…</source>
        <translation>PDF-&amp;файл…</translation>
    </message>
    <message>
        <source>Write the history shown as a PDF page (Ctrl+Shift+P)</source>
        <translation>Сохранить показанную историю как страницу PDF (Ctrl+Shift+P)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>Fewer than two sessions of %1 are among the rows shown of the group: a history needs two or more. Clear the filter or widen the date range to see it again.</source>
        <translation>Среди показанных строк группы меньше двух обследований %1: для истории нужно два или больше. Очистите фильтр или расширьте диапазон дат, чтобы снова её увидеть.</translation>
    </message>
    <message>
        <source>Code: %1</source>
        <translation>Код: %1</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Имя: %1</translation>
    </message>
    <message>
        <source>Sessions shown: %1</source>
        <translation>Показано обследований: %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> и </translation>
    </message>
    <message>
        <source>%1 have the same test date (%2); ordered by file name</source>
        <translation>У %1 одна и та же дата обследования (%2); порядок — по имени файла</translation>
    </message>
    <message>
        <source>%1 has no test date that can be read; put last</source>
        <translation>У %1 нет даты обследования, которую можно прочитать; поставлен последним</translation>
    </message>
    <message>
        <source>%1 have no test date that can be read; put last, ordered by file name</source>
        <translation>У %1 нет дат обследования, которые можно прочитать; поставлены последними, по имени файла</translation>
    </message>
    <message>
        <source>SD and r_xx of %1 of the 32 scores: entered by the user in Reliability…; a change is reliable where |RCI| &gt; 1.96</source>
        <translation>SD и r_xx для %1 из 32 показателей введены пользователем («Надёжность…»); изменение надёжно, когда |RCI| &gt; 1,96</translation>
    </message>
    <message>
        <source>No reliability is set: Reliability… takes a score&apos;s SD and r_xx, and the table then shows the reliable change index (RCI)</source>
        <translation>Надёжность не задана: в «Надёжность…» вводятся SD и r_xx показателя, и тогда таблица показывает индекс надёжного изменения (RCI)</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Показатель</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Первое</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Последнее</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Изменение</translation>
    </message>
    <message>
        <source>RCI</source>
        <translation>RCI</translation>
    </message>
    <message>
        <source>%1 (reliable)</source>
        <translation>%1 (надёжно)</translation>
    </message>
    <message>
        <source>A reliable change: |RCI| &gt; 1.96</source>
        <translation>Надёжное изменение: |RCI| &gt; 1,96</translation>
    </message>
    <message>
        <source>Fewer than two sessions of %1 are shown: there is no page to write</source>
        <translation>Показано меньше двух обследований %1: страницу записать нельзя</translation>
    </message>
    <message>
        <source>Wrote %1</source>
        <translation>Записан файл %1</translation>
    </message>
    <message>
        <source>Write the history as PDF</source>
        <translation>Сохранить историю в PDF</translation>
    </message>
</context>
<context>
    <name>group::TReliabilityDialog</name>
    <message>
        <source>Reliability of the scores</source>
        <translation>Надёжность показателей</translation>
    </message>
    <message>
        <source>SD and r_xx of the scores</source>
        <translation>SD и r_xx показателей</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Показатель</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>r_xx</source>
        <translation>r_xx</translation>
    </message>
    <message>
        <source>%1: %2 &quot;%3&quot; is not a number</source>
        <translation>%1: %2 «%3» — не число</translation>
    </message>
    <message>
        <source>%1: give both SD and r_xx, or leave both empty</source>
        <translation>%1: введите и SD, и r_xx или оставьте оба поля пустыми</translation>
    </message>
    <message>
        <source>%1: SD must be a number above 0</source>
        <translation>%1: SD должно быть числом больше 0</translation>
    </message>
    <message>
        <source>%1: r_xx must be at least 0 and below 1</source>
        <translation>%1: r_xx должно быть не меньше 0 и меньше 1</translation>
    </message>
    <message>
        <source>Each score&apos;s SD and reliability r_xx for the reliable change index (RCI): a change is reliable where |RCI| &gt; 1.96. Leave both empty for a score without them. The program has no values of its own, since none are published for this questionnaire: give those of a study you trust or of your own data.</source>
        <translation>SD и надёжность r_xx каждой шкалы для индекса надёжного изменения (RCI): изменение надёжно, если |RCI| &gt; 1,96. Для шкалы без них оставьте оба поля пустыми. Своих значений у программы нет, потому что для этой методики они не опубликованы: укажите значения из исследования, которому вы доверяете, или из своих данных.</translation>
    </message>
</context>
<context>
    <name>group::TStatisticsModel</name>
    <message>
        <source>p %1 (Holm over %2)</source>
        <translation>p %1 (Холм, шкал: %2)</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Среднее</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>Ст. откл.</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Мин.</translation>
    </message>
    <message>
        <source>Median</source>
        <translation>Медиана</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Макс.</translation>
    </message>
    <message>
        <source>Mean A</source>
        <translation>Среднее A</translation>
    </message>
    <message>
        <source>Mean B</source>
        <translation>Среднее B</translation>
    </message>
    <message>
        <source>Cohen&apos;s d</source>
        <translation>d Коэна</translation>
    </message>
    <message>
        <source>Welch</source>
        <translation>Уэлча</translation>
    </message>
    <message>
        <source>Mann–Whitney</source>
        <translation>Манна — Уитни</translation>
    </message>
    <message>
        <source>Mean 1</source>
        <translation>Среднее 1</translation>
    </message>
    <message>
        <source>Mean 2</source>
        <translation>Среднее 2</translation>
    </message>
    <message>
        <source>paired t</source>
        <translation>t парный</translation>
    </message>
    <message>
        <source>Wilcoxon</source>
        <translation>Уилкоксона</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Шкала</translation>
    </message>
</context>
<context>
    <name>ui::ErrorBox</name>
    <message>
        <source>Unknown exception</source>
        <translation>Неизвестная ошибка</translation>
    </message>
</context>
<context>
    <name>ui::Folders</name>
    <message>
        <source>Cannot create folder %1: %2</source>
        <translation>Не удаётся создать папку %1: %2</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>ui::TStatusLine</name>
    <message>
        <source>Open folder</source>
        <translation>Открыть папку</translation>
    </message>
</context>
</TS>
