function out = impostor_block(Y, reach, plan, j, narrow)
%IMPOSTOR_BLOCK Block J of the impostor search of PLAN (SEARCH_PLAN): its pairs within reach.
%   OUT = IMPOSTOR_BLOCK(Y, REACH, PLAN, J, NARROW) is WITHIN_BLOCK(Y,
%   REACH, ANCHORS, OTHERS, NARROW) for the anchors and others of the plan's
%   block J (NARROW: its pairs as uint32, for blocks sent from elsewhere).

block = plan.blocks(:, j);
c = block(1);
out = within_block(Y, reach, plan.members{c}(block(2):block(3)), ...
                   plan.later{c}(block(4):block(5)), narrow);
end
