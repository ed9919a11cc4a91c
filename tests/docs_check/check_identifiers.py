"""identifiers: each name of C++ that a page's inline code or its cpp blocks use (a variable, a
function, a type) exists: in the project's code (its C++ sources, gdb scripts, transcripts and
CMake files), in what the page's checked blocks quote, declared in a cpp block of the page, or
of the page whose questions it answers; or it is C++'s own (a keyword, a name of `std::`). So a
name that the program no longer has is not left on a page once the code renames it."""

import difflib
import re
import shutil

import changes as changes_of

IDENTIFIER = re.compile(r"(?<![\w.:$#-])(?:::)?([A-Za-z_]\w*)")
# The language's own words, which the code need not hold.
KEYWORDS = set("""alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t
class const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for
friend goto if inline int long mutable namespace new noexcept not nullptr operator or private
protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid
typename union unsigned using virtual void volatile wchar_t while nodiscard maybe_unused
fallthrough deprecated final override include define""".split()) | {
    # C's, which C++ keeps, and the shell's own commands.
    "stdin", "stdout", "stderr", "printf", "abort", "exit", "system", "cd", "export", "source"}
# Code: a bare name, or what holds punctuation that only code has.
CODE = re.compile(r"^[A-Za-z_]\w*$|[(){};&*\[\]<>]|::|\w\s*=\s*\w")
PROJECT = re.compile(r"\.(cpp|hpp|h|gdb)$|(^|/)(transcript\w*\.txt|CMakeLists\.txt)$|\.cmake$"
                     r"|^CMakePresets\.json$")
# What a cpp block declares: a name after a type (or its & or *), before = ; , ( ) { or [.
DECLARED = re.compile(r"(?:\b(?:int|double|void|auto|bool|char|float|long|const|\w+_t|[A-Z]\w*)"
                      r"|>)\s*[&*]*\s*([A-Za-z_]\w*)\s*(?=[=;,(){\[]|$)", re.MULTILINE)


def names_in(text):
    """The names that code uses, without the members of std:: and the words of its strings
    and comments."""
    text = re.sub(r"//[^\n]*|\"(?:\\.|[^\"\\])*\"|'(?:\\.|[^'\\])*'", " ", text)
    text = re.sub(r"\bstd::(?:\w+::)*\w+", " ", text)
    return [m.group(1) for m in IDENTIFIER.finditer(text)]


def code_names(name, text):
    """The names that a file of the project's code holds, outside its comments, its strings
    and what gdb echoes (a comment that still says `z` keeps no `z` in the program), and
    outside CMake's character classes (`[a-z]`)."""
    if re.search(r"\.(cpp|hpp|h)$", name):
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.DOTALL)
        text = re.sub(r"//[^\n]*|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", " ", text)
    elif name.endswith(".gdb"):
        text = re.sub(r"^\s*(?:#|echo\b|printf\b).*$", " ", text, flags=re.MULTILINE)
    elif not re.search(r"transcript\w*\.txt$", name):  # CMake's files
        text = re.sub(r"#[^\n]*|\[[^\]\n]*\]", " ", text)
    return set(re.findall(r"[A-Za-z_]\w*", text))


def run(context):
    known, letters = set(), set()  # letters: the program's names of one letter
    for name in context.repository.files:
        if PROJECT.search(name):
            names = code_names(name, (context.source / name).read_text(encoding="utf-8",
                                                                      errors="replace"))
            known.update(names)
            if name.startswith("src/"):
                letters.update(n for n in names if len(n) == 1)
    code = (known, letters)
    quiet = context.part()
    for page in context.pages:
        ours = set(known)
        blocks = list(page.blocks())
        for annotation, target, _, _ in (changes_of.answers_lists(quiet, page)
                                         + changes_of.answers_lists(quiet, page, "key to")):
            answered = context.page(target)
            blocks += answered.blocks() if answered else []
        for block in blocks:
            if block.info == "cpp":
                ours.update(DECLARED.findall(block.text))
            elif block.info == "diff":  # the code that a change leaves, not its comments
                ours.update(code_names("change.cpp", block.text))
            elif block.annotation("not checked") is None:
                ours.update(re.findall(r"[A-Za-z_]\w*", block.text))  # what was printed
        for block in page.blocks("cpp"):
            for number, line in enumerate(block.lines, block.line + 1):
                unknown(context, page.where(number), line, ours, "the block uses", code)
        for block in page.blocks("text", "cpp", "diff"):
            for number, line in enumerate(block.lines, block.line + 1):
                if block.info == "text" and block.annotation("not checked") is not None:
                    pictured(context, page.where(number), line, ours, "the picture", code)
                elif block.info != "text" and "//" in line:  # the code's comments
                    pictured(context, page.where(number), line.split("//", 1)[1], ours,
                             "the comment", code)
        for paragraph in page.paragraphs():
            # Names of no program that the paragraph uses to explain (`f(int)`, `*p`).
            free = {name.strip() for a in paragraph.annotations if a.key == "not in the code"
                    for name in a.value.split(",")}
            for line, span in paragraph.spans:
                if CODE.search(span) and not is_command(span, context.repository):
                    unknown(context, page.where(line), span, ours | free, f"`{span}` names",
                            code)


def pictured(context, where, line, known, what, code):
    """The names in a picture (a text block that quotes nothing) or a comment of the page's
    code: its words that are written as the code's names are, a single letter (but an arrow's
    v, or a) or camelCase."""
    names = set(re.findall(r"(?<![\w-])([a-z]|[a-z]+[A-Z]\w*)(?![\w-])", line)) - {"v", "a"}
    missing = sorted(names - known)
    if missing:
        context.problem(where, f"{what} names {', '.join(missing)}, which neither the "
                               "project's code nor the page's blocks have"
                               + instead(missing, code))


def is_command(span, repository):
    """A command line, an option, a path, an annotation, a mangled name or a tool's sentences,
    which other checks read."""
    first = span.split()[0].rstrip(":") if span.split() else ""
    if re.search(r"\w\. [A-Z]|‘", span):
        return True  # sentences of a tool's output
    if "/" in first or span.startswith(("-", "<!--", "_Z")) or any(
            span.endswith(ending) for ending in repository.endings):
        return True
    return bool(shutil.which(first)) and (" " in span or not CODE.search(
        span.replace(first, "", 1)))


def instead(missing, code):
    """What the code has in place of the names missing: the nearest of its names, or, for a
    single letter, the program's names of one letter."""
    known, letters = code
    near = []
    for name in missing:
        near += difflib.get_close_matches(name, sorted(known - KEYWORDS), 3, 0.7) or (
            sorted(letters) if len(name) == 1 else [])
    return f" (the code has {', '.join(dict.fromkeys(near))})" if near else ""


def unknown(context, where, code, known, what, names):
    # A tool (`nm`, `ld`) only as a code span of its own: `w` is a command too.
    tool = re.fullmatch(r"[a-z][\w+-]+", code) and shutil.which(code)
    missing = sorted({name for name in names_in(code) if name not in known
                      and name not in KEYWORDS and not re.fullmatch(r"[A-Z][A-Z0-9_]*", name)
                      and not tool})
    if missing:
        context.problem(where, f"{what} {', '.join(missing)}, which neither the project's code "
                               "nor the page's blocks have (nor C++ itself)"
                               + instead(missing, names))
