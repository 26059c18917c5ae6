#!/usr/bin/env bash
# Whole-process time of orvane-cli query-customers (start, login, count, page 1, the page asked
# for, printing) against the engine's own command-line client running the same statements (count,
# page 1, the page asked for, every row printed), each the median of RUNS runs, in milliseconds.
#   whole_process.sh CLI INI sqlite FILE FRAGMENT PAGE [RUNS]
#   whole_process.sh CLI INI postgresql PSQL-CONNINFO FRAGMENT PAGE [RUNS]
# FRAGMENT is a company-name fragment without letters (Chinese, say), or "" for no condition; the
# server is sent the text comparison the client sends for such a fragment.
set -eu
cli=${1:?orvane-cli}; ini=${2:?Account.Ini}; engine=${3:?sqlite or postgresql}; target=${4:?database}
fragment=${5?fragment}; page=${6:?page}; runs=${7:-5}

column=Company_Name
[ "$engine" = postgresql ] && column=Company_Name::text
cond="1=1 and Self_Data='Y' "
[ -n "$fragment" ] && cond="$cond and $column like '%$fragment%' "
statements="select count(*) from Customer where $cond;
select * from Customer where $cond order by ID limit 100;
select * from Customer where $cond order by ID limit 100 offset $(( (page - 1) * 100 ));"

ms() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

client_args=(--ini "$ini" query-customers --scope Y --user Admin --page "$page")
[ -n "$fragment" ] && client_args+=(--company "$fragment")

client=() bare=()
for _ in $(seq "$runs"); do
  t=$(ms); "$cli" "${client_args[@]}" > /dev/null; client+=($(( ($(ms) - t) / 1000000 )))
  t=$(ms)
  if [ "$engine" = sqlite ]; then
    sqlite3 "$target" "$statements" > /dev/null
  else
    psql -X -q "$target" -c "$statements" > /dev/null
  fi
  bare+=($(( ($(ms) - t) / 1000000 )))
done
echo "$engine '${fragment:-no condition}' page $page: orvane-cli $(printf '%s\n' "${client[@]}" | median) ms," \
     "$( [ "$engine" = sqlite ] && echo sqlite3 || echo psql ) $(printf '%s\n' "${bare[@]}" | median) ms (median of $runs)"
