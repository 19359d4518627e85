# Reads a build's .ninja_log (version 5: start and end in ms, mtime, output,
# command hash) and writes one line per step and one per part of the project,
# tab-separated:
#
#   compile|other  PART  SECONDS  OUTPUT
#   part           PART  SECONDS  SHARE_PERCENT  STEPS
#
# A step that wrote several outputs counts once, under its first output; a
# step run again (after a restat) counts with its last run. The parts are the
# ones a build-time note gives: tests (the test programs and their support,
# the dev save's maker among it), engine/game/tools, benchmarks, fuzz replays
# (the program that replays every fuzz target's corpus) and content (the
# published tree and the fixtures).

BEGIN { FS = "\t" }

/^#/ { next }

NF >= 5 {
    output = $4
    if (!(output in seconds))
        order[++outputs] = output
    seconds[output] = ($2 - $1) / 1000.0
    step[output] = $1 SUBSEP $2 SUBSEP $5
}

function part_of(output) {
    if (output ~ /(^|\/)fuzz_replay(\.dir\/|$)/)
        return "fuzz replays"
    if (output ~ /^bench\//)
        return "benchmarks"
    if (output ~ /^(content|fixtures)\//)
        return "content"
    if (output ~ /(_tests|_child|_maker|(^|\/)zt_[a-z0-9_]+)\.dir\// || output ~ /(^|\/)(lib)?zt_[a-z0-9_]+\.a$/ ||
        output ~ /(_tests|_child|_maker)$/ || output ~ /(^|\/)testfonts\//)
        return "tests"
    return "engine/game/tools"
}

END {
    split("tests|engine/game/tools|benchmarks|fuzz replays|content", parts, "|")
    for (i = 1; i <= outputs; ++i) {
        output = order[i]
        if (step[output] in counted)
            continue
        counted[step[output]] = 1
        part = part_of(output)
        kind = (output ~ /\.(o|gch|pch)$/) ? "compile" : "other"
        printf "%s\t%s\t%.1f\t%s\n", kind, part, seconds[output], output
        total[part] += seconds[output]
        steps[part]++
        all += seconds[output]
    }
    for (i = 1; i <= 5; ++i)
        printf "part\t%s\t%.1f\t%.1f\t%d\n", parts[i], total[parts[i]],
               (all > 0 ? 100 * total[parts[i]] / all : 0), steps[parts[i]]
}
